// Where the stream's samples come from: a sound file read through libsndfile, headerless 32-bit
// samples, or nothing (silence), always as framework samples, interleaved.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

#include "spcpp/BackgroundJob.h"

class SoundInput {
public:
    SoundInput() = default;
    ~SoundInput();
    SoundInput(const SoundInput&) = delete;
    SoundInput& operator=(const SoundInput&) = delete;

    // A sound file: float samples clipped to [-1, 1] (not a number reads as 0), times 2^30, truncated
    // toward zero, as the plug-in takes its host's input.
    bool openSoundFile(const std::string& path, std::string& error);
    // Headerless interleaved signed 32-bit little-endian samples, taken as they are. "-" is standard
    // input, for sound files as for these.
    bool openRaw(const std::string& path, int32_t channels, int32_t rate, std::string& error);

    int32_t channels() const { return channels_; }
    int32_t rate() const { return rate_; }
    // Frames the input holds, or -1 when that is not known in advance (a pipe).
    int64_t knownFrames() const { return knownFrames_; }
    // Frames that a sound file's header announces, which may be more than its data holds; 0 when it
    // announces nothing.
    int64_t promisedFrames() const { return promisedFrames_; }

    // Reads up to `frames` frames into `samples` (channels() per frame). Answers the frames read, fewer
    // only at the end, or -1 with `error` set.
    int64_t read(int32_t* samples, int64_t frames, std::string& error);

private:
    // Read in chunks of about this many samples, so that libsndfile and the system are called seldom,
    // and one chunk ahead on a thread of its own while the pipe works on the one before. A chunk is
    // never longer than the input, so a short file with many channels takes little memory.
    static constexpr int64_t kChunkSamples = 65536;

    struct Chunk {
        std::vector<int32_t> samples;  // framework samples, interleaved
        std::vector<float> floats;
        int64_t frames = 0;  // fewer than chunkLength_ only at the end
        bool failed = false;
        std::string error;
    };

    // Sizes the chunks for the input's channels and length, before any is read.
    void sizeChunks(bool floats);
    bool fill(std::string& error);
    // The reader's job: the next chunk into `ahead_`.
    void readAhead();
    int64_t readRaw(int32_t* samples, int64_t frames, std::string& error);

    std::string path_;
    SNDFILE* file_ = nullptr;
    int descriptor_ = -1;
    int32_t channels_ = 0;
    int32_t rate_ = 0;
    int64_t knownFrames_ = -1;
    int64_t promisedFrames_ = 0;
    int64_t chunkLength_ = 0;     // frames
    std::vector<int32_t> chunk_;  // the chunk being read from, framework samples, interleaved
    int64_t chunkFrames_ = 0, chunkNext_ = 0;
    bool ended_ = false;
    Chunk ahead_;
    bool reading_ = false;  // a job for `ahead_` was started
    BackgroundJob reader_;
};
