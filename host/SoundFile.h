// Sound files through libsndfile: any file it reads, taken as one channel, and WAV files (RF64 past
// 4 GiB) put in place only once complete (ZQ_cfuncs/OutputFile.h), so that a failure leaves nothing
// behind.
#pragma once

#include <sndfile.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ZQ_cfuncs/OutputFile.h"

namespace qorv::host {

class SoundReader {
public:
    SoundReader() = default;
    ~SoundReader();
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    bool open(const std::filesystem::path& path, std::string& error);
    const SF_INFO& info() const { return info_; }
    // The frames the file's header announces, which may be more than its data holds: libsndfile
    // counts only what is there.
    sf_count_t promisedFrames() const { return promisedFrames_; }

    // Reads up to `frames` frames into `mono`, each the average of its channels. Answers the number
    // read, 0 at the end, or -1 with `error` set.
    sf_count_t readMono(float* mono, sf_count_t frames, std::string& error);

private:
    std::filesystem::path path_;
    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
    sf_count_t promisedFrames_ = 0;
    std::vector<float> interleaved_;
};

class SoundWriter {
public:
    SoundWriter() = default;
    // Leaves the target as it was unless `commit` succeeded.
    ~SoundWriter();
    SoundWriter(const SoundWriter&) = delete;
    SoundWriter& operator=(const SoundWriter&) = delete;

    // Starts a WAV file for `target` with the sample type of `format`, a libsndfile format word, for
    // at most `mostFrames` frames (-1 when not known; an RF64 then holds what a WAV cannot).
    bool open(const std::filesystem::path& target, int rate, int channels, int format, sf_count_t mostFrames,
              std::string& error);
    // `channels` arrays of `frames` samples each.
    bool write(const float* const* channels, sf_count_t frames, std::string& error);
    // Finishes the file and puts it in the target's place.
    bool commit(std::string& error);

private:
    void discard();

    std::filesystem::path target_;
    ZQ_OutputFile output_;
    SNDFILE* file_ = nullptr;
    int channels_ = 0;
    std::vector<float> interleaved_;
};

// WAV with the sample width of `inputFormat` where it is 16-, 24-, 32-bit PCM or float, else 24-bit PCM.
int wavFormatLike(int inputFormat);

}  // namespace qorv::host
