#include "spcpp/SoundOutput.h"

#include <bit>
#include <cerrno>
#include <cstring>

#include "host/InterruptCleanup.h"
#include "qorv/plugin/SampleConversion.h"

namespace {

std::string failure(const std::string& path, const std::string& why) {
    return "cannot write '" + path + "': " + why;
}

std::string describe(int error) { return error == EISDIR ? "it is a folder" : std::strerror(error); }

}  // namespace

SoundOutput::~SoundOutput() { discard(); }

void SoundOutput::discard() {
    writer_.wait();
    if (file_) sf_close(file_);
    file_ = nullptr;
    output_.discard();
    qorv::host::keepIfInterrupted();
}

bool SoundOutput::openWav(const std::string& path, int32_t channels, int32_t rate, std::string& error) {
    path_ = path;
    channels_ = channels;
    pending_.reserve(static_cast<std::size_t>(kChunkFrames) * channels);
    // Seekable, as the header is completed last; a pipe gets the whole file once it is done.
    if (const int failed = output_.open(path.c_str(), ZQ_OutputFile::kSeekable)) {
        error = failure(path, describe(failed));
        return false;
    }
    if (!output_.temporaryPath().empty()) qorv::host::removeIfInterrupted(output_.temporaryPath().c_str());
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    file_ = sf_open_fd(output_.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (!file_) {
        error = failure(path, sf_strerror(nullptr));
        discard();
        return false;
    }
    return true;
}

bool SoundOutput::openRaw(const std::string& path, int32_t channels, std::string& error) {
    path_ = path;
    channels_ = channels;
    raw_ = true;
    pending_.reserve(static_cast<std::size_t>(kChunkFrames) * channels);
    if (const int failed = output_.open(path.c_str())) {
        error = failure(path, describe(failed));
        return false;
    }
    if (!output_.temporaryPath().empty()) qorv::host::removeIfInterrupted(output_.temporaryPath().c_str());
    return true;
}

bool SoundOutput::write(const int32_t* samples, int64_t frames, std::string& error) {
    pending_.insert(pending_.end(), samples, samples + frames * channels_);
    return pending_.size() < static_cast<std::size_t>(kChunkFrames) * channels_ || flush(error);
}

bool SoundOutput::flush(std::string& error) {
    writer_.wait();
    if (!writeError_.empty()) {
        error = writeError_;
        return false;
    }
    writing_.swap(pending_);
    pending_.clear();
    writer_.start([this] { writeBehind(); });
    return true;
}

bool SoundOutput::finishWriting(std::string& error) {
    if (!flush(error)) return false;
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
            swapped_.resize(count);
            for (std::size_t i = 0; i < count; ++i)
                swapped_[i] = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(writing_[i])));
            bytes = swapped_.data();
        }
        if (const int failed = output_.write(bytes, count * sizeof(int32_t)))
            writeError_ = failure(path_, std::strerror(failed));
        return;
    }
    if (floats_.size() < count) floats_.resize(count);
    qorv::plugin::fromFixed(writing_.data(), floats_.data(), nullptr, static_cast<int32_t>(count));
    if (sf_writef_float(file_, floats_.data(), frames) != frames)
        writeError_ = failure(path_, sf_strerror(file_));
}

bool SoundOutput::commit(std::string& error) {
    if (!finishWriting(error)) {
        discard();
        return false;
    }
    if (file_) {
        const int closed = sf_close(file_);
        file_ = nullptr;
        if (closed != 0) {
            error = failure(path_, sf_error_number(closed));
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
