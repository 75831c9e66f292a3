// Preset files: put in place whole (ZQ_cfuncs/OutputFile.h), read and checked whole before they are
// applied.
#include "qorv/app/Presets.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ZQ_cfuncs/OutputFile.h"
#include "ZQ_cfuncs/ZQ_cfuncs.h"
#include "qorv/app/Application.h"
#include "qorv/app/EditorLayout.h"
#include "qorv/app/Product.h"
#include "qorv/app/RegularFile.h"

namespace qorv::presets {

namespace {

constexpr std::size_t kWord = 4;

void putWord(unsigned char* to, uint32_t word) {
    for (std::size_t i = 0; i < kWord; ++i) to[i] = static_cast<unsigned char>(word >> (8 * i));
}

uint32_t getWord(const unsigned char* from) {
    uint32_t word = 0;
    for (std::size_t i = 0; i < kWord; ++i) word |= static_cast<uint32_t>(from[i]) << (8 * i);
    return word;
}

void report(const char* message) {
    if (message) ZQ_error_box(kCaption, message);
}

// A cutoff knob position the knob can take; not a number fails both comparisons.
bool onTheKnob(float position) { return position >= layout::kKnobMin && position <= layout::kKnobMax; }

}  // namespace

std::size_t headerSize() { return qorv::productStringSize(); }

std::size_t fileSize() { return headerSize() + 2 * kWord; }

const char* writeFile(const ZQ_Application& app, const char* path) {
    if (!path || !*path || headerSize() - 1 > kMaxProductLength) return kSaveOpen;
    // The editor's thread runs this: a pipe that nobody reads is refused rather than waited for.
    ZQ_OutputFile file;
    if (file.open(path, ZQ_OutputFile::kNoWaitForReader) != 0) return kSaveOpen;
    if (file.write(qorv::productString(), headerSize()) != 0) return kSaveHeader;
    for (const ZQ_Application::Param* param : {app.params[0], app.params[1]}) {
        unsigned char word[kWord];
        putWord(word, static_cast<uint32_t>(param->payload));
        if (file.write(word, kWord) != 0) return kSaveParams;
    }
    return file.commit() == 0 ? nullptr : kSaveParams;
}

const char* readFile(ZQ_Application& app, const char* path) {
    if (!path || !*path) return kLoadOpen;
    std::FILE* file = openRegular(path);
    if (!file) return kLoadOpen;

    const std::size_t header = headerSize();
    std::vector<unsigned char> bytes(fileSize());
    const char* message = nullptr;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < 0 || static_cast<unsigned long>(size) != fileSize()) message = kLoadSize;
    if (!message && (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(bytes.data(), header, 1, file) != 1))
        message = kLoadHeaderRead;
    if (!message && std::memcmp(bytes.data(), qorv::productString(), header) != 0)
        message = kLoadHeaderCompare;
    if (!message && std::fread(bytes.data() + header, 2 * kWord, 1, file) != 1) message = kLoadParams;
    std::fclose(file);
    if (message) return message;

    const uint32_t state = getWord(bytes.data() + header);
    const uint32_t frequency = getWord(bytes.data() + header + kWord);
    // A switch is 0 or 1. A cutoff off the knob would set the filter, the knob, its text and the host's
    // 0..1 value each to something else (and one that is not a number silences the filter for good).
    float position = 0;
    std::memcpy(&position, &frequency, sizeof position);
    if (state > 1 || !onTheKnob(position)) return kLoadSize;

    app.stateParam.payload = state;
    app.stateParam.changed(app.datumFor(app.stateParam));
    app.frequencyParam.payload = frequency;
    app.frequencyParam.changed(app.datumFor(app.frequencyParam));
    return nullptr;
}

void saveTo(const ZQ_Application& app, const char* path) { report(writeFile(app, path)); }

void loadFrom(ZQ_Application& app, const char* path) { report(readFile(app, path)); }

void save(ZQ_Application& app) {
    if (const char* path = app.presetDialog.save()) saveTo(app, path);
}

void load(ZQ_Application& app) {
    if (const char* path = app.presetDialog.open()) loadFrom(app, path);
}

}  // namespace qorv::presets
