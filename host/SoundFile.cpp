/*
 * Wraps libsndfile, which works on interleaved frames, for callers that hold one array per
 * channel. The reader checks the header and averages each frame down to one value. The writer is
 * opened, written to any number of times and then committed; if it is destroyed before that, its
 * output is discarded. While it works, a temporary path is registered for removal on an interrupt,
 * and both commit and discard end that registration.
 */
#include "host/SoundFile.h"

#include "host/InterruptCleanup.h"
#include "host/SoundFileBasics.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qorv::host {

namespace {

// "cannot read 'file': reason". Built by appending: GCC 12 at -O3 warns of a false overlap in
// "text" + std::string&&.
std::string failure(const char* what, const std::filesystem::path& path, const std::string& why) {
    std::string text = what;
    text += " '";
    text += path.string();
    text += "': ";
    text += why;
    return text;
}

}  // namespace

SoundReader::~SoundReader() {
    if (file_) sf_close(file_);
}

bool SoundReader::open(const std::filesystem::path& path, std::string& error) {
    path_ = path;
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        error = failure("cannot read", path, "it is a folder");
        return false;
    }
    // libsndfile expects a cleared format field when it opens a file for reading.
    info_ = SF_INFO{};
    file_ = sf_open(path.c_str(), SFM_READ, &info_);
    if (!file_) {
        // libsndfile's words for a header that gives a rate of 0 Hz.
        const std::string why = soundFileReason(nullptr);
        error = failure("cannot read", path,
                        why.find("SF_INFO struct incomplete") != std::string::npos
                            ? "its header gives no usable sample rate"
                            : why);
        return false;
    }
    // Later code relies on at least one channel, for its buffer sizes and for the averaging.
    if (info_.channels < 1 || info_.samplerate < 1) {
        error = failure("cannot read", path, "it holds no channels or no sample rate");
        return false;
    }
    // A length libsndfile does not know (a pipe's, say) promises nothing.
    promisedFrames_ =
        info_.frames == SF_COUNT_MAX ? 0 : std::max(info_.frames, framesInDataChunk(file_, info_));
    return true;
}

sf_count_t SoundReader::readMono(float* mono, sf_count_t frames, std::string& error) {
    const int channels = info_.channels;
    // Widened before multiplying, so that the product is not computed in int. 1024 stereo frames
    // need 2048 floats.
    interleaved_.resize(static_cast<size_t>(frames) * channels);
    const sf_count_t got = sf_readf_float(file_, interleaved_.data(), frames);
    // A short count alone is just the end of the file; only the library's error state tells a
    // failure from it. On an error the frames already decoded in this call are dropped.
    if (got < frames && sf_error(file_) != SF_ERR_NO_ERROR) {
        error = failure("cannot read", path_, soundFileReason(file_));
        return -1;
    }
    for (sf_count_t i = 0; i < got; ++i) {
        // Frame i starts at i * channels, so frame 3 of a stereo file is at index 6.
        const float* frame = &interleaved_[static_cast<size_t>(i) * channels];
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c) sum += frame[c];
        // The mean keeps the mix within the range of its channels: 0.5 and -0.25 give 0.125. A
        // mono sample passes through unchanged.
        mono[i] = channels == 1 ? sum : sum / static_cast<float>(channels);
    }
    return got;
}

SoundWriter::~SoundWriter() { discard(); }

void SoundWriter::discard() {
    // The library's handle goes first, because closing it may still write through the descriptor
    // that `output_` owns. Clearing `file_` lets this run again, as it does when a failed open or
    // commit is followed by the destructor.
    if (file_) sf_close(file_);
    file_ = nullptr;
    output_.discard();
    keepIfInterrupted();
}

bool SoundWriter::open(const std::filesystem::path& target, int rate, int channels, int format,
                       sf_count_t mostFrames, std::string& error) {
    target_ = target;
    channels_ = channels;
    // Seekable, as the WAV header is completed last; a pipe gets the whole file once it is done.
    if (const int failed = output_.open(target.c_str(), ZQ_OutputFile::kSeekable)) {
        error = failure("cannot write", target, failed == EISDIR ? "it is a folder" : std::strerror(failed));
        return false;
    }
    // Registered before any sound data is written, so an interrupt from here on removes the
    // partial file. Without a temporary name there is nothing to remove.
    if (!output_.temporaryPath().empty()) removeIfInterrupted(output_.temporaryPath().c_str());

    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    file_ = openLongWav(output_.descriptor(), info, mostFrames);
    if (!file_) {
        error = failure("cannot write", target, soundFileReason(nullptr));
        discard();
        return false;
    }
    // Saturate rather than wrap samples beyond full scale; this also scales floats by 2^(bits-1),
    // the inverse of reading, so integer samples come back exactly.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

bool SoundWriter::write(const float* const* channels, sf_count_t frames, std::string& error) {
    interleaved_.resize(static_cast<size_t>(frames) * channels_);
    // Sample i of channel c lands at i * channels_ + c: for stereo, frame 1 fills indexes 2 and 3.
    for (sf_count_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels_; ++c)
            interleaved_[static_cast<size_t>(i) * channels_ + c] = channels[c][i];
    // Fewer frames than asked for is a failure here, unlike in reading; a full disk shows up this
    // way.
    if (sf_writef_float(file_, interleaved_.data(), frames) != frames) {
        error = failure("cannot write", target_, soundFileReason(file_));
        return false;
    }
    return true;
}

bool SoundWriter::commit(std::string& error) {
    // Closing completes the WAV header, so it must come before the output is committed. The handle
    // is gone whatever the result, and `file_` is cleared at once so that discard does not close
    // it twice.
    const int closed = sf_close(file_);
    file_ = nullptr;
    if (closed != 0) {
        error = failure("cannot write", target_, soundFileReason(closed));
        discard();
        return false;
    }
    if (const int failed = output_.commit()) {
        error = failure("cannot write", target_, std::strerror(failed));
        discard();
        return false;
    }
    // Released only now: until the commit has succeeded, an interrupt should still remove the
    // temporary file.
    keepIfInterrupted();
    return true;
}

int wavFormatLike(int inputFormat) {
    // The mask drops container and byte order and leaves the sample coding: a 16-bit AIFF gives a
    // 16-bit WAV. A coding not listed, such as 8-bit or double, becomes 24-bit.
    switch (inputFormat & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT: return SF_FORMAT_WAV | (inputFormat & SF_FORMAT_SUBMASK);
        default: return SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    }
}

}  // namespace qorv::host
