// Preset files: writing them atomically, reading and checking them whole before applying them.
#include "qorv/app/Presets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ZQ_cfuncs/ZQ_cfuncs.h"
#include "qorv/app/Application.h"
#include "qorv/app/Product.h"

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

// The permission bits of a replaced file are kept; a new file gets read and write for its owner and
// read for the others.
mode_t modeFor(const char* path) {
    struct stat info {};
    if (stat(path, &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
    return 0644;
}

bool writeItem(std::FILE* file, const void* bytes, std::size_t size) {
    return std::fwrite(bytes, size, 1, file) == 1;
}

void report(const char* message) {
    if (message) ZQ_error_box(kCaption, message);
}

}  // namespace

std::size_t headerSize() { return qorv::productStringSize(); }

std::size_t fileSize() { return headerSize() + 2 * kWord; }

const char* writeFile(const ZQ_Application& app, const char* path) {
    if (!path || !*path || headerSize() - 1 > kMaxProductLength) return kSaveOpen;
    std::string temporary = std::string(path) + ".XXXXXX";
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) return kSaveOpen;
    std::FILE* file = fdopen(descriptor, "wb");
    if (!file) {
        close(descriptor);
        unlink(temporary.c_str());
        return kSaveOpen;
    }
    // Unbuffered, so that each item reaches the file, or fails, as it is written.
    std::setvbuf(file, nullptr, _IONBF, 0);

    const char* message = nullptr;
    if (fchmod(descriptor, modeFor(path)) != 0) message = kSaveOpen;
    if (!message && !writeItem(file, qorv::productString(), headerSize())) message = kSaveHeader;
    for (const ZQ_Application::Param* param : {app.params[0], app.params[1]}) {
        if (message) break;
        unsigned char word[kWord];
        putWord(word, static_cast<uint32_t>(param->payload));
        if (!writeItem(file, word, kWord)) message = kSaveParams;
    }
    if (!message && fsync(descriptor) != 0) message = kSaveParams;
    if (std::fclose(file) != 0 && !message) message = kSaveParams;
    if (!message && std::rename(temporary.c_str(), path) != 0) message = kSaveOpen;
    if (message) unlink(temporary.c_str());
    return message;
}

const char* readFile(ZQ_Application& app, const char* path) {
    if (!path || !*path) return kLoadOpen;
    std::FILE* file = std::fopen(path, "rb");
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
    // A switch is 0 or 1, and a cutoff that is not a number would silence the filter for good.
    float position = 0;
    std::memcpy(&position, &frequency, sizeof position);
    if (state > 1 || !std::isfinite(position)) return kLoadSize;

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
