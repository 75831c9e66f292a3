// Preset files: the two host parameters of the application (State and Frequency) behind a header that
// names the product. Binary, little-endian, no padding:
//   P bytes  the product string and its terminating zero
//   4 bytes  State, the payload as a signed 32-bit integer, 0 off and 1 on
//   4 bytes  Frequency, the payload as a 32-bit IEEE 754 float, the knob position in knob units
// where P is the product string's length plus one. A valid file is exactly P + 8 bytes long.
#pragma once

#include <cstddef>

class ZQ_Application;

namespace qorv::presets {

// The header holds at most this many characters before its zero.
constexpr std::size_t kMaxProductLength = 255;

// P: the product string's (qorv/app/Product.h) length plus its terminating zero.
std::size_t headerSize();
// P + 8.
std::size_t fileSize();

// The failure messages, each shown in a box captioned kCaption.
constexpr const char* kCaption = "Error";
constexpr const char* kSaveOpen = "Cannot open preset file.";
constexpr const char* kSaveHeader = "Cannot write header to preset file.";
constexpr const char* kSaveParams = "Cannot write params to preset file.";
constexpr const char* kLoadOpen = "Cannot open this file.";
constexpr const char* kLoadSize = "Bad content in preset file.";
constexpr const char* kLoadHeaderRead = "Cannot read header in preset file.";
constexpr const char* kLoadHeaderCompare = "Wrong header in preset file.";
constexpr const char* kLoadParams = "Cannot read params from preset file.";

// Writes the preset to `path` atomically: into a new file beside it, which then replaces `path`. On
// failure `path` is as it was and the new file is gone. Returns the failure message, or null.
const char* writeFile(const ZQ_Application& app, const char* path);
// Reads and checks the whole preset at `path` before changing anything; then stores both payloads
// (their kinds stay) and runs both parameters' change reactions. On failure nothing changes. Returns
// the failure message, or null.
const char* readFile(ZQ_Application& app, const char* path);

// writeFile or readFile, then any failure shown in a message box.
void saveTo(const ZQ_Application& app, const char* path);
void loadFrom(ZQ_Application& app, const char* path);

// Ask the application's preset dialog for a path (nothing happens on cancel), then saveTo or loadFrom.
void save(ZQ_Application& app);
void load(ZQ_Application& app);

}  // namespace qorv::presets
