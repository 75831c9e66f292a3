/*
 * Writes interleaved 32-bit samples either unchanged or, through libsndfile, as a float WAV, with
 * the disk work done in a background job. The calls run open, start, any number of write, then
 * commit. write gathers samples in pending_; flush swaps a full chunk into writing_ and starts the
 * job on it. The caller waits for the job before it touches writing_, writeError_ or file_ again,
 * which keeps the two threads apart.
 */
#include "spcpp/SoundOutput.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "host/InterruptCleanup.h"
#include "host/SoundFileBasics.h"
#include "qorv/plugin/SampleConversion.h"
#include "spcpp/OutputTarget.h"

namespace {

std::string failure(const std::string& path, const std::string& why) {
    return "cannot write '" + path + "': " + why;
}

}  // namespace

SoundOutput::~SoundOutput() { discard(); }

// Waits first, because the job may still be using file_ and output_. It runs again from the
// destructor after a failed start or commit, so file_ is nulled to keep sf_close from running
// twice.
void SoundOutput::discard() {
    writer_.wait();
    if (file_) sf_close(file_);
    file_ = nullptr;
    output_.discard();
    qorv::host::keepIfInterrupted();
}

bool SoundOutput::open(const std::string& path, bool raw, std::string& error) {
    path_ = path;
    raw_ = raw;
    const char* target = path == "-" ? "/dev/stdout" : path.c_str();
    toStandardOutput_ = isStandardOutput(target);
    // A WAV is seekable, as its header is completed last; a pipe gets the whole file once it is done.
    if (const int failed = output_.open(target, raw ? ZQ_OutputFile::kDirect : ZQ_OutputFile::kSeekable)) {
        error = failure(path, describeWriteError(failed));
        return false;
    }
    if (!output_.temporaryPath().empty()) qorv::host::removeIfInterrupted(output_.temporaryPath().c_str());
    return true;
}

bool SoundOutput::start(int32_t channels, int32_t rate, int64_t mostFrames, std::string& error) {
    channels_ = channels;
    // Rounded down to whole frames: 6 channels give 10922 frames, or 65532 samples. The maximum
    // keeps one frame when the channels outnumber kChunkSamples.
    chunkSamples_ = std::max<std::size_t>(1, kChunkSamples / channels) * channels;
    // Here rather than on the writer's thread, where running out of memory could not be answered.
    pending_.reserve(chunkSamples_);
    writing_.reserve(chunkSamples_);
    if (raw_) {
        if constexpr (std::endian::native == std::endian::big) swapped_.resize(chunkSamples_);
        return true;
    }
    floats_.resize(chunkSamples_);
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_FLOAT;
    file_ = qorv::host::openLongWav(output_.descriptor(), info, mostFrames);
    if (!file_) {
        error = failure(path_, qorv::host::soundFileReason(nullptr));
        discard();
        return false;
    }
    return true;
}

bool SoundOutput::write(const int32_t* samples, int64_t frames, std::string& error) {
    const std::size_t count = static_cast<std::size_t>(frames) * channels_;
    // Each pass fills pending_ at most to one chunk, so a large write may flush several times and
    // a small one not at all.
    for (std::size_t done = 0; done < count;) {
        const std::size_t take = std::min(count - done, chunkSamples_ - pending_.size());
        pending_.insert(pending_.end(), samples + done, samples + done + take);
        done += take;
        if (pending_.size() == chunkSamples_ && !flush(error)) return false;
    }
    return true;
}

bool SoundOutput::flush(std::string& error) {
    writer_.wait();
    // A chunk's failure surfaces here, one flush after the chunk was handed over.
    if (!writeError_.empty()) {
        error = writeError_;
        return false;
    }
    // The swap trades the filled buffer for the written one; both have their capacity reserved, so
    // nothing is copied or allocated.
    writing_.swap(pending_);
    pending_.clear();
    writer_.start([this] { writeBehind(); });
    return true;
}

bool SoundOutput::finishWriting(std::string& error) {
    if (!flush(error)) return false;
    // The last chunk, perhaps a partial one, has no later flush to report its failure.
    writer_.wait();
    error = writeError_;
    return error.empty();
}

void SoundOutput::writeBehind() {
    const std::size_t count = writing_.size();
    const int64_t frames = static_cast<int64_t>(count / channels_);
    if (raw_) {
        const int32_t* bytes = writing_.data();
        if constexpr (std::endian::native == std::endian::big) {
            for (std::size_t i = 0; i < count; ++i)
                swapped_[i] = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(writing_[i])));
            bytes = swapped_.data();
        }
        if (const int failed = output_.write(bytes, count * sizeof(int32_t)))
            writeError_ = failure(path_, std::strerror(failed));
        return;
    }
    qorv::plugin::fromFixed(writing_.data(), floats_.data(), nullptr, static_cast<int32_t>(count));
    // The count is in frames, not samples, and a short one is a failure.
    if (sf_writef_float(file_, floats_.data(), frames) != frames)
        writeError_ = failure(path_, qorv::host::soundFileReason(file_));
}

bool SoundOutput::commit(std::string& error) {
    if (!finishWriting(error)) {
        discard();
        return false;
    }
    if (file_) {
        const int closed = sf_close(file_);
        // Nulled before the result is checked, so that discard does not close it again.
        file_ = nullptr;
        if (closed != 0) {
            error = failure(path_, qorv::host::soundFileReason(closed));
            discard();
            return false;
        }
    }
    if (const int failed = output_.commit()) {
        error = failure(path_, std::strerror(failed));
        discard();
        return false;
    }
    qorv::host::keepIfInterrupted();
    return true;
}
