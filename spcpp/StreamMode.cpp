#include "spcpp/StreamMode.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ZQ/Core/Interpreter.h"
#include "ZQ/Core/Option.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Effect.h"
#include "ZQ/Sound/Soundpipe.h"
#include "spcpp/Console.h"
#include "spcpp/SoundInput.h"
#include "spcpp/SoundOutput.h"

namespace {

// The channel that a buffer's name gives with `prefix`: "in" and "in1" are 1, "in2" is 2, ...; 0 for
// any other name (leading zeros included, so that each channel has one spelling besides the bare one).
int32_t channelOf(const char* name, const char* prefix) {
    if (!name) return 0;
    const std::size_t n = std::strlen(prefix);
    if (std::strncmp(name, prefix, n) != 0) return 0;
    const char* digits = name + n;
    if (!*digits) return 1;
    if (*digits < '1' || *digits > '9') return 0;
    int32_t channel = 0;
    for (const char* p = digits; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        channel = channel * 10 + (*p - '0');
        if (channel > StreamOptions::kMaxChannels) return 0;
    }
    return channel;
}

struct Ports {
    std::vector<std::pair<ZQ_Buffer*, int32_t>> inputs;  // buffer, channel from 1
    std::vector<ZQ_Buffer*> outputs;                     // channel k at index k - 1
};

bool findPorts(ZQ_Soundpipe& pipe, int32_t inputChannels, Ports& ports, std::string& error) {
    const int32_t block = pipe.blockLength;
    std::vector<ZQ_Buffer*> outputs;
    bool fine = true;
    pipe.buffers.forEach<ZQ_Buffer>([&](ZQ_Buffer* buffer) {
        if (!fine) return;
        if (const int32_t channel = channelOf(buffer->name, "in")) {
            if (buffer->capacity < block) {
                error = "buffer '" + std::string(buffer->name) + "' holds " +
                        std::to_string(buffer->capacity) + " samples, fewer than the pipe's block of " +
                        std::to_string(block);
                fine = false;
            } else if (inputChannels >= 0 && channel > inputChannels) {
                error = "buffer '" + std::string(buffer->name) + "' wants input channel " +
                        std::to_string(channel) + ", but the input has " + std::to_string(inputChannels);
                fine = false;
            }
            ports.inputs.emplace_back(buffer, channel);
        }
        if (const int32_t channel = channelOf(buffer->name, "out")) {
            if (outputs.size() < static_cast<std::size_t>(channel)) outputs.resize(channel, nullptr);
            if (outputs[channel - 1]) {
                error = "two buffers are output channel " + std::to_string(channel) + " ('" +
                        outputs[channel - 1]->name + "' and '" + buffer->name + "')";
                fine = false;
            } else if (buffer->capacity == 0) {
                error = "buffer '" + std::string(buffer->name) + "' holds no samples";
                fine = false;
            }
            outputs[channel - 1] = buffer;
        }
    });
    if (!fine) return false;
    if (outputs.empty()) {
        error = "the pipe has no output buffer: name one \"out\" (or \"out1\", \"out2\", ...) with -t";
        return false;
    }
    for (std::size_t k = 0; k < outputs.size(); ++k)
        if (!outputs[k]) {
            error = "output channel " + std::to_string(k + 1) + " is missing: no buffer is named \"out" +
                    std::to_string(k + 1) + "\", though \"out" + std::to_string(outputs.size()) + "\" exists";
            return false;
        }
    ports.outputs = std::move(outputs);
    return true;
}

// "spcpp: 12.5 of 600.0 s (2%)" on a terminal, rewritten in place a few times a second; the clock is
// read every 64 blocks only.
class Progress {
public:
    Progress(int32_t rate, int64_t total) : rate_(rate), total_(total), shown_(isatty(STDERR_FILENO) == 1) {}

    void update(int64_t done) {
        if (!shown_ || ++calls_ % 64 != 0) return;
        const auto now = std::chrono::steady_clock::now();
        if (written_ && now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        show(done);
    }

    void finish(int64_t done) {
        if (!written_) return;
        show(done);
        std::fprintf(stderr, "\n");
    }

private:
    void show(int64_t done) {
        const double seconds = static_cast<double>(done) / rate_;
        if (total_ > 0)
            std::fprintf(stderr, "\rspcpp: %.1f of %.1f s (%d%%)", seconds,
                         static_cast<double>(total_) / rate_,
                         static_cast<int>(std::min<int64_t>(done, total_) * 100 / total_));
        else
            std::fprintf(stderr, "\rspcpp: %.1f s", seconds);
        written_ = true;
    }

    const int32_t rate_;
    const int64_t total_;
    const bool shown_;
    int64_t calls_ = 0;
    bool written_ = false;
    std::chrono::steady_clock::time_point last_;
};

class Stream {
public:
    explicit Stream(StreamOptions& options) : options_(options) {}

    // The input and the output, before the scripts run.
    bool openFiles(std::string& error) {
        if (!options_.in.empty()) {
            const bool opened = options_.rawChannels
                                    ? input_.openRaw(options_.in, options_.rawChannels, options_.rate, error)
                                    : input_.openSoundFile(options_.in, error);
            if (!opened) return false;
        }
        return options_.out.empty() || output_.open(options_.out, options_.rawChannels != 0, error);
    }

    bool outputIsStandardOutput() const { return output_.toStandardOutput(); }

    bool run(std::string& error) {
        pipe_ = ZQ_console_pipe();
        if (!pipe_) {
            error = "the scripts left no pipe to run: make one with ZQ_Soundpipe (and do not delete it)";
            return false;
        }
        block_ = pipe_->blockLength;
        if (block_ < 1) {
            error = "the pipe's block length is 0: set it with ZQ_Soundpipe -bl";
            return false;
        }
        const bool hasInput = !options_.in.empty();
        if (!findPorts(*pipe_, hasInput ? input_.channels() : -1, ports_, error)) return false;
        const int32_t rate = hasInput ? input_.rate() : options_.rate;
        if (!setClocks(rate, error)) return false;

        // The input ends at its end or after --frames; silence follows for the tail.
        int64_t inputFrames = hasInput ? input_.knownFrames() : options_.frames;
        if (hasInput && options_.frames >= 0)
            inputFrames = inputFrames < 0 ? options_.frames : std::min(inputFrames, options_.frames);
        const int64_t tail = static_cast<int64_t>(options_.tailSeconds * rate);
        Progress progress(rate, inputFrames < 0 ? -1 : inputFrames + tail);

        const int32_t outChannels = static_cast<int32_t>(ports_.outputs.size());
        if (output_.isOpen() && !output_.start(outChannels, rate, mostOutputFrames(inputFrames, tail), error))
            return false;
        inChannels_ = hasInput ? input_.channels() : 0;
        // The pieces that pass between the files and the pipe's buffers, whatever the block's length.
        inPiece_.resize(static_cast<std::size_t>(piece(inChannels_)) * inChannels_);
        outPiece_.resize(static_cast<std::size_t>(piece(outChannels)) * outChannels);

        int64_t read = 0, tailLeft = tail;
        bool inputEnded = !hasInput, inputRanOut = false;
        int64_t silenceLeft = hasInput ? 0 : options_.frames;
        for (;;) {
            int32_t n = 0;
            if (!inputEnded) {
                int64_t wanted = block_;
                if (options_.frames >= 0) wanted = std::min<int64_t>(wanted, options_.frames - read);
                const int64_t got = wanted > 0 ? readBlock(wanted, error) : 0;
                if (got < 0) return false;
                n = static_cast<int32_t>(got);
                read += got;
                inputRanOut = got < wanted;
                if (inputRanOut || (options_.frames >= 0 && read >= options_.frames)) inputEnded = true;
            }
            // Silence fills the rest of the block: frames asked for without input, then the tail.
            const int32_t silentFrom = n;
            while (n < block_ && (silenceLeft > 0 || (inputEnded && tailLeft > 0))) {
                int64_t& left = silenceLeft > 0 ? silenceLeft : tailLeft;
                const int32_t take = static_cast<int32_t>(std::min<int64_t>(left, block_ - n));
                left -= take;
                n += take;
            }
            if (n == 0) break;
            silenceInputs(silentFrom, n);
            const int32_t frames = processBlock(n);
            if (output_.isOpen() && !writeBlock(frames, error)) return false;
            done_ += n;
            progress.update(done_);
            if (n < block_) break;
        }
        progress.finish(done_);
        if (!output_.isOpen() || output_.commit(error)) {
            if (inputRanOut && read < input_.promisedFrames())
                std::fprintf(
                    stderr,
                    "spcpp: warning: '%s' holds %lld frames, fewer than the %lld its header announces\n",
                    options_.in.c_str(), static_cast<long long>(read),
                    static_cast<long long>(input_.promisedFrames()));
            return true;
        }
        return false;
    }

private:
    // Frames of `channels` channels that make a piece of about kPieceSamples samples.
    static int32_t piece(int32_t channels) {
        return std::max<int32_t>(1, kPieceSamples / std::max(channels, 1));
    }

    // As many frames as the output can come to, or -1 when the input's length is not known: each block
    // gives as many as its longest output buffer holds.
    int64_t mostOutputFrames(int64_t inputFrames, int64_t tail) const {
        if (inputFrames < 0) return -1;
        int32_t longest = block_;
        for (ZQ_Buffer* buffer : ports_.outputs) longest = std::max(longest, buffer->capacity);
        const int64_t blocks = (inputFrames + tail + block_ - 1) / block_;
        return blocks > INT64_MAX / longest ? -1 : blocks * longest;
    }

    // Every effect of the pipe at the stream's rate; an effect that cannot serve at it ends the run.
    bool setClocks(int32_t rate, std::string& error) {
        bool fine = true;
        pipe_->effects.forEach<ZQ_Effect>([&](ZQ_Effect* effect) {
            if (!fine) return;
            ZQ_result code;
            const char* reason;
            ZQ_take_option_refusal(code, reason);  // none is left from before
            ZQ_Effect::m_clock(effect, ZQ_value::ofInt(rate));
            const bool refused = ZQ_take_option_refusal(code, reason);
            if (refused || effect->clock != rate) {
                char handle[32];
                std::snprintf(handle, sizeof handle, "0x%" PRIXPTR, reinterpret_cast<std::uintptr_t>(effect));
                const char* name = ZQ_class_name(effect->classTable);  // none for one made in code
                error = std::string("the effect ") + (name ? name : "ZQ_Effect") + " " + handle +
                        " cannot run at " + std::to_string(rate) + " Hz" +
                        (refused ? std::string(": ") + reason : "");
                fine = false;
            }
        });
        return fine;
    }

    // Up to `wanted` frames of the input into the input buffers; answers the frames read (fewer only
    // at the input's end) or -1.
    int64_t readBlock(int64_t wanted, std::string& error) {
        const int32_t most = piece(inChannels_);
        int64_t done = 0;
        while (done < wanted) {
            const int64_t take = std::min<int64_t>(wanted - done, most);
            const int64_t got = input_.read(inPiece_.data(), take, error);
            if (got < 0) return -1;
            for (const auto& [buffer, channel] : ports_.inputs) {
                if (channel > inChannels_) continue;
                int32_t* to = buffer->primary + done;
                const int32_t* from = inPiece_.data() + (channel - 1);
                for (int64_t i = 0; i < got; ++i) to[i] = from[i * inChannels_];
            }
            done += got;
            if (got < take) break;
        }
        return done;
    }

    // Silence in the input buffers from frame `from` to `to`, and over the whole block for channels
    // the input lacks.
    void silenceInputs(int32_t from, int32_t to) {
        for (const auto& [buffer, channel] : ports_.inputs)
            std::fill(buffer->primary + (channel > inChannels_ ? 0 : from), buffer->primary + to, 0);
    }

    // The pipe once over n frames; answers the frames of output. Each output gives its current length;
    // one of another length than the block (a buffer sized apart from the pipe) makes the block as long
    // as the longest, the others padded with silence.
    int32_t processBlock(int32_t n) {
        // A short block lowers the pipe's block length for it, as the plug-in does for short host blocks.
        if (pipe_->blockLength != n) ZQ_Soundpipe::m_bl(pipe_, ZQ_value::ofInt(n));
        pipe_->process();
        int32_t frames = 0;
        for (ZQ_Buffer* buffer : ports_.outputs) frames = std::max(frames, buffer->currentLength());
        return frames;
    }

    // The output buffers' first `frames` samples, interleaved piece by piece into the output.
    bool writeBlock(int32_t frames, std::string& error) {
        const int32_t channels = static_cast<int32_t>(ports_.outputs.size());
        const int32_t most = piece(channels);
        for (int32_t start = 0; start < frames; start += most) {
            const int32_t count = std::min(most, frames - start);
            for (int32_t c = 0; c < channels; ++c) {
                ZQ_Buffer* buffer = ports_.outputs[c];
                const int32_t length = std::clamp(buffer->currentLength() - start, 0, count);
                const int32_t* from = buffer->primary + start;
                int32_t* to = outPiece_.data() + c;
                for (int32_t i = 0; i < length; ++i) to[static_cast<std::ptrdiff_t>(i) * channels] = from[i];
                for (int32_t i = length; i < count; ++i) to[static_cast<std::ptrdiff_t>(i) * channels] = 0;
            }
            if (!output_.write(outPiece_.data(), count, error)) return false;
        }
        return true;
    }

    static constexpr int32_t kPieceSamples = 16384;

    StreamOptions& options_;
    SoundInput input_;
    SoundOutput output_;
    ZQ_Soundpipe* pipe_ = nullptr;
    int32_t block_ = 0;
    int32_t inChannels_ = 0;
    Ports ports_;
    std::vector<int32_t> inPiece_, outPiece_;  // interleaved
    int64_t done_ = 0;
};

int fail(const std::string& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "spcpp: %s\n", error.c_str());
    return 1;
}

}  // namespace

namespace {

int runStream(StreamOptions& options) {
    auto stream = std::make_unique<Stream>(options);
    std::string error;
    if (!stream->openFiles(error)) return fail(error);
    // The sound takes standard output to itself: the scripts' answers go beside the messages.
    if (stream->outputIsStandardOutput()) {
        std::fflush(stdout);
        dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    if (ZQ_run_scripts(options.scripts) != 0)
        return fail("a command of the scripts failed, so nothing was processed");
    std::fflush(stdout);
    if (!stream->run(error)) return fail(error);
    return 0;
}

}  // namespace

int runStreamMode(StreamOptions& options) {
    try {
        return runStream(options);
    } catch (const std::bad_alloc&) {
        // The stream's own buffers are sized by what the input and the pipe hold, so this is rare:
        // what the files were given is discarded as the stream unwinds.
        return fail("not enough memory to run the stream");
    }
}
