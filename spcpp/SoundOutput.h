// Where the stream's samples go: a 32-bit float WAV (samples times 2^-30, not clipped; RF64 when it
// outgrows a WAV's 4 GiB) or headerless 32-bit samples, put in place only once complete
// (ZQ_cfuncs/OutputFile.h).
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ZQ_cfuncs/OutputFile.h"
#include "spcpp/BackgroundJob.h"

class SoundOutput {
public:
    SoundOutput() = default;
    // Leaves the target as it was unless `commit` succeeded.
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Claims `path` ("-" is standard output) before anything is computed, so that a path that
    // cannot be written costs no work. `raw`: samples as the pipe holds them, little-endian, with no
    // header; a pipe or a device gets them as they come, a file is replaced when complete.
    bool open(const std::string& path, bool raw, std::string& error);
    bool isOpen() const { return output_.descriptor() >= 0; }
    // Whether the bytes go where standard output goes (a pipe, or the file it is redirected to).
    bool toStandardOutput() const { return toStandardOutput_; }
    // Starts the stream of `channels` channels at `rate` Hz, at most `mostFrames` frames long (-1 when
    // that is not known).
    bool start(int32_t channels, int32_t rate, int64_t mostFrames, std::string& error);

    // `frames` interleaved frames of framework samples.
    bool write(const int32_t* samples, int64_t frames, std::string& error);
    bool commit(std::string& error);

private:
    // Written in chunks of about this many samples, so that libsndfile and the system are called
    // seldom, each on a thread of its own while the pipe makes the next.
    static constexpr std::size_t kChunkSamples = 65536;

    // Hands the pending samples to the writer once it is done with the last chunk; false, with the
    // writer's error, if that one failed.
    bool flush(std::string& error);
    // Flushes and waits for the writer.
    bool finishWriting(std::string& error);
    // The writer's job: `writing_` into the file.
    void writeBehind();
    void discard();

    std::string path_;
    ZQ_OutputFile output_;
    SNDFILE* file_ = nullptr;
    bool raw_ = false;
    bool toStandardOutput_ = false;
    int32_t channels_ = 0;
    std::size_t chunkSamples_ = 0;  // a whole number of frames
    std::vector<int32_t> pending_;  // framework samples not yet handed to the writer, interleaved
    // The writer's own: the chunk it writes and its conversions; its first failure.
    std::vector<int32_t> writing_;
    std::vector<float> floats_;
    std::vector<int32_t> swapped_;
    std::string writeError_;
    BackgroundJob writer_;
};
