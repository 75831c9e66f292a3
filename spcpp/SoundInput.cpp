/*
 * Serves interleaved 32-bit samples from one chunk while a background job fills the next. An open
 * call must succeed before read(), since it fixes the channel count and sizes the buffers of both
 * chunks. When read() has used up its chunk, fill() waits for the job, swaps the buffers and
 * starts the job again unless the input has ended. The job owns ahead_ while it runs, so the
 * caller's thread touches it only after reader_.wait().
 */
#include "spcpp/SoundInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "ZQ/Sound/Effect.h"
#include "host/SoundFileBasics.h"
#include "qorv/plugin/SampleConversion.h"

namespace {

std::string failure(const std::string& path, const std::string& why) {
    return "cannot read '" + path + "': " + why;
}

}  // namespace

SoundInput::~SoundInput() {
    // The job reads through file_ or descriptor_, so it must be over before either is closed.
    reader_.wait();
    if (file_) sf_close(file_);
    if (descriptor_ >= 0) close(descriptor_);
}

bool SoundInput::openSoundFile(const std::string& path, std::string& error) {
    path_ = path;
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        error = failure(path, "it is a folder");
        return false;
    }
    SF_INFO info{};
    file_ = sf_open(path.c_str(), SFM_READ, &info);
    if (!file_) {
        error = failure(path, qorv::host::soundFileReason(nullptr));
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1 || info.samplerate > ZQ_Effect::kMaxClock) {
        error = failure(path, "its sample rate of " + std::to_string(info.samplerate) +
                                  " Hz lies outside the 1 to 16777216 Hz that effects run at");
        return false;
    }
    channels_ = info.channels;
    rate_ = info.samplerate;
    // libsndfile gives SF_COUNT_MAX frames when it cannot tell the length, as for a pipe.
    knownFrames_ = info.frames == SF_COUNT_MAX ? -1 : info.frames;
    if (knownFrames_ >= 0)
        promisedFrames_ = std::max<int64_t>(knownFrames_, qorv::host::framesInDataChunk(file_, info));
    sizeChunks(true);
    return true;
}

bool SoundInput::openRaw(const std::string& path, int32_t channels, int32_t rate, std::string& error) {
    path_ = path;
    channels_ = channels;
    rate_ = rate;
    // Standard input is duplicated, so the destructor closes the copy and leaves descriptor 0
    // open.
    descriptor_ =
        path == "-" ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0) : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor_ < 0) {
        error = failure(path, std::strerror(errno));
        return false;
    }
    struct stat status {};
    if (fstat(descriptor_, &status) != 0) {
        error = failure(path, std::strerror(errno));
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        error = failure(path, "it is a folder");
        return false;
    }
    if (S_ISREG(status.st_mode)) {
        const int64_t frameBytes = int64_t{4} * channels;
        // Two channels make 8-byte frames: 4000 bytes are 500 frames, while 4004 bytes are refused
        // before anything is read.
        if (status.st_size % frameBytes != 0) {
            error = failure(path, "its " + std::to_string(status.st_size) + " bytes are no whole number of " +
                                      std::to_string(channels) + "-channel frames of 32-bit samples");
            return false;
        }
        knownFrames_ = status.st_size / frameBytes;
    }
    sizeChunks(false);
    return true;
}

void SoundInput::sizeChunks(bool floats) {
    // Stereo gives 32768 frames; with more than 65536 channels the division gives 0, and the lower
    // bound keeps one frame.
    chunkLength_ = std::max<int64_t>(1, kChunkSamples / channels_);
    // One frame more than the input holds, so that the first chunk already shows the end.
    if (knownFrames_ >= 0) chunkLength_ = std::min(chunkLength_, knownFrames_ + 1);
    // A stereo file of 100 frames gets chunks of 101 frames, or 202 samples; the first read then
    // returns 100, which fill() takes as the end.
    const std::size_t count = static_cast<std::size_t>(chunkLength_) * channels_;
    // Here rather than on the reader's thread, where running out of memory could not be answered.
    chunk_.resize(count);
    ahead_.samples.resize(count);
    if (floats) ahead_.floats.resize(count);
}

int64_t SoundInput::read(int32_t* samples, int64_t frames, std::string& error) {
    int64_t done = 0;
    while (done < frames) {
        // Both counters start at 0, so the first call fills a chunk too.
        if (chunkNext_ == chunkFrames_) {
            if (ended_) break;
            if (!fill(error)) return -1;
            // The input was empty or ended exactly on a chunk boundary, so the end shows only as a
            // chunk without frames.
            if (chunkFrames_ == 0) break;
        }
        const int64_t take = std::min(frames - done, chunkFrames_ - chunkNext_);
        std::copy_n(chunk_.data() + chunkNext_ * channels_, take * channels_, samples + done * channels_);
        chunkNext_ += take;
        done += take;
    }
    return done;
}

bool SoundInput::fill(std::string& error) {
    // No job has been started for the first chunk; for later ones the previous fill() did it.
    if (!reading_) reader_.start([this] { readAhead(); });
    reader_.wait();
    reading_ = false;
    if (ahead_.failed) {
        error = ahead_.error;
        return false;
    }
    // Swapping avoids a copy, and as both buffers have the same size, the used one can take the
    // next chunk.
    chunk_.swap(ahead_.samples);
    chunkNext_ = 0;
    chunkFrames_ = ahead_.frames;
    // Both readers give fewer frames than asked only at the end.
    if (chunkFrames_ < chunkLength_) {
        ended_ = true;
    } else {
        // Set before the job starts, so the next fill() waits for this chunk instead of starting a
        // second read that would overwrite it.
        reading_ = true;
        reader_.start([this] { readAhead(); });
    }
    return true;
}

void SoundInput::readAhead() {
    Chunk& chunk = ahead_;
    chunk.frames = 0;
    // Only openRaw() sets descriptor_, so a valid one selects raw reading; otherwise file_ is the
    // source.
    if (descriptor_ >= 0) {
        const int64_t got = readRaw(chunk.samples.data(), chunkLength_, chunk.error);
        chunk.failed = got < 0;
        chunk.frames = got < 0 ? 0 : got;
        return;
    }
    const sf_count_t got = sf_readf_float(file_, chunk.floats.data(), chunkLength_);
    // A short count alone is the normal end of the file; it is a failure only when libsndfile also
    // reports an error.
    if (got < chunkLength_ && sf_error(file_) != SF_ERR_NO_ERROR) {
        chunk.failed = true;
        chunk.error = failure(path_, qorv::host::soundFileReason(file_));
        return;
    }
    // The plug-in's own rule for its host's samples, in the same vector code.
    qorv::plugin::toFixed(chunk.floats.data(), chunk.samples.data(), static_cast<int32_t>(got * channels_));
    chunk.frames = got;
}

int64_t SoundInput::readRaw(int32_t* samples, int64_t frames, std::string& error) {
    const std::size_t frameBytes = 4 * static_cast<std::size_t>(channels_);
    const std::size_t wanted = static_cast<std::size_t>(frames) * frameBytes;
    auto* bytes = reinterpret_cast<unsigned char*>(samples);
    std::size_t have = 0;
    // A pipe hands out what it has; the frame is whole only once all its bytes are in.
    while (have < wanted) {
        // The leading colons pick the system call over the member function of the same name.
        const ssize_t got = ::read(descriptor_, bytes + have, wanted - have);
        // A signal that interrupts the call before any data arrives is no error, so the read is
        // tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = failure(path_, std::strerror(errno));
            return -1;
        }
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    // In stereo, 20 bytes are two frames and 4 bytes over: the chunk fails as a whole, and its two
    // complete frames are not delivered either.
    if (have % frameBytes != 0) {
        error = failure(path_, "it ends inside a frame: raw input is whole " + std::to_string(channels_) +
                                   "-channel frames of 32-bit samples");
        return -1;
    }
    // Raw samples are little-endian, so a big-endian machine swaps the bytes of each one in place.
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < have / 4; ++i)
            samples[i] = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(samples[i])));
    }
    return static_cast<int64_t>(have / frameBytes);
}
