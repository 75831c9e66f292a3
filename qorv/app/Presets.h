// Preset files keep the application's two host parameters after a copy of the product string, so a
// file made by another product is told apart. Little-endian and packed:
//   headerSize() bytes  productString() with its zero
//   int32               the switch: 1 on, 0 off
//   float32             the cutoff knob's position, in knob units
// and nothing after them, so that a file of any other length is damaged.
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

// Writes the preset to `path` through ZQ_OutputFile: a file there is replaced only once the new one is
// complete, and a pipe with no reader is refused. Returns the failure message, or null.
const char* writeFile(const ZQ_Application& app, const char* path);
// Reads and checks the whole preset at `path` before changing anything: a regular file only, and a
// cutoff on the knob's range. Then stores both payloads (their kinds stay) and runs both parameters'
// change reactions. On failure nothing changes. Returns the failure message, or null.
const char* readFile(ZQ_Application& app, const char* path);

// writeFile or readFile, then any failure shown in a message box.
void saveTo(const ZQ_Application& app, const char* path);
void loadFrom(ZQ_Application& app, const char* path);

// Ask the application's preset dialog for a path (nothing happens on cancel), then saveTo or loadFrom.
void save(ZQ_Application& app);
void load(ZQ_Application& app);

}  // namespace qorv::presets
