// Where the stream's samples go: a 32-bit float WAV (samples times 2^-30, not clipped) or headerless
// 32-bit samples, put in place only once complete (ZQ_cfuncs/OutputFile.h).
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ZQ_cfuncs/OutputFile.h"

class SoundOutput {
public:
    SoundOutput() = default;
    // Leaves the target as it was unless `commit` succeeded.
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    bool openWav(const std::string& path, int32_t channels, int32_t rate, std::string& error);
    // Samples as the pipe holds them, little-endian, with no header. A pipe or a device gets them as
    // they come; a file is replaced when complete.
    bool openRaw(const std::string& path, int32_t channels, std::string& error);

    // `frames` interleaved frames of framework samples.
    bool write(const int32_t* samples, int64_t frames, std::string& error);
    bool commit(std::string& error);

private:
    // Written in chunks far longer than a block, so that libsndfile and the system are called seldom.
    static constexpr int64_t kChunkFrames = 16384;

    bool flush(std::string& error);
    void discard();

    std::string path_;
    ZQ_OutputFile output_;
    SNDFILE* file_ = nullptr;
    bool raw_ = false;
    int32_t channels_ = 0;
    std::vector<int32_t> pending_;  // framework samples not yet written, interleaved
    std::vector<float> floats_;
    std::vector<int32_t> swapped_;
};
