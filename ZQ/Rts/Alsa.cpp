#include "ZQ/Rts/Alsa.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <sched.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <semaphore>
#include <thread>

#include "ZQ/Rts/InterleavedLayout.h"

namespace {

using zq::rts::addChannel;
using zq::rts::addTenMillisecondMode;
using zq::rts::interleavedFormat;
using zq::rts::kInputNames;
using zq::rts::kOutputNames;

constexpr int kPeriodsPerBuffer = 8;
constexpr int kPrefillPeriods = 2;  // the cushion playback starts with, as two queued blocks
constexpr int kProbedWidths[] = {32, 24, 16};
constexpr int kProbedRates[] = {48000, 96000, 192000, 44100};
constexpr int kProbedPlaybackChannels[] = {4, 2};
constexpr int kCaptureChannels = 2;
constexpr auto kStopWait = std::chrono::seconds(10);
constexpr int kDeviceCallTries = 10;
constexpr auto kRetryPause = std::chrono::milliseconds(500);

ZQ_Rts_Alsa::BlockCallback blockCallback = nullptr;

// 24 bits travel packed in three bytes, the other widths in containers of their own size.
snd_pcm_format_t formatFor(int bits) {
    switch (bits) {
        case 32: return SND_PCM_FORMAT_S32_LE;
        case 24: return SND_PCM_FORMAT_S24_3LE;
        default: return SND_PCM_FORMAT_S16_LE;
    }
}

// ALSA's own diagnostics would add lines of their own to each failure that we report in one line.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// Whether the PCM takes interleaved samples of this format, rate and channel count; it is open only
// for the question, and a busy or missing one simply answers no.
bool accepts(const char* pcmName, snd_pcm_stream_t direction, snd_pcm_format_t format, unsigned rate,
             unsigned channels) {
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, pcmName, direction, SND_PCM_NONBLOCK) < 0) return false;
    snd_pcm_hw_params_t* params = nullptr;
    snd_pcm_hw_params_alloca(&params);
    const bool ok = snd_pcm_hw_params_any(pcm, params) >= 0 &&
                    snd_pcm_hw_params_set_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
                    snd_pcm_hw_params_set_format(pcm, params, format) >= 0 &&
                    snd_pcm_hw_params_set_channels(pcm, params, channels) >= 0 &&
                    snd_pcm_hw_params_set_rate(pcm, params, rate, 0) >= 0;
    snd_pcm_close(pcm);
    return ok;
}

const char* directionName(snd_pcm_stream_t direction) {
    return direction == SND_PCM_STREAM_CAPTURE ? "capture" : "playback";
}

// Sets the mode's exact format, rate, period and buffer; a PCM that cannot take them fails the mode with
// one line saying what it refused.
int configure(snd_pcm_t* pcm, const char* pcmName, snd_pcm_stream_t direction, const ZQ_Rts::Mode& m,
              unsigned channels) {
    snd_pcm_hw_params_t* params = nullptr;
    snd_pcm_hw_params_alloca(&params);
    const snd_pcm_uframes_t period = static_cast<snd_pcm_uframes_t>(m.block);
    const char* refused = nullptr;
    int err = snd_pcm_hw_params_any(pcm, params);
    if (err < 0) refused = "its parameters";
    if (!refused && (err = snd_pcm_hw_params_set_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0)
        refused = "interleaved access";
    if (!refused && (err = snd_pcm_hw_params_set_format(pcm, params, formatFor(m.bits))) < 0)
        refused = "the sample format";
    if (!refused && (err = snd_pcm_hw_params_set_channels(pcm, params, channels)) < 0)
        refused = "the channel count";
    if (!refused && (err = snd_pcm_hw_params_set_rate(pcm, params, static_cast<unsigned>(m.rate), 0)) < 0)
        refused = "the rate";
    if (!refused && (err = snd_pcm_hw_params_set_period_size(pcm, params, period, 0)) < 0)
        refused = "a period of a hundredth of the rate";
    if (!refused && (err = snd_pcm_hw_params_set_periods(pcm, params, kPeriodsPerBuffer, 0)) < 0)
        refused = "8 periods per buffer";
    if (!refused && (err = snd_pcm_hw_params(pcm, params)) < 0) refused = "the hardware parameters";
    if (!refused) {
        snd_pcm_sw_params_t* sw = nullptr;
        snd_pcm_sw_params_alloca(&sw);
        snd_pcm_uframes_t boundary = 0;
        // Capture starts with its first read; playback only when the driver starts it after the prefill.
        if ((err = snd_pcm_sw_params_current(pcm, sw)) < 0 ||
            (err = snd_pcm_sw_params_get_boundary(sw, &boundary)) < 0 ||
            (err = snd_pcm_sw_params_set_avail_min(pcm, sw, period)) < 0 ||
            (err = snd_pcm_sw_params_set_start_threshold(
                 pcm, sw, direction == SND_PCM_STREAM_CAPTURE ? 1 : boundary)) < 0 ||
            (err = snd_pcm_sw_params(pcm, sw)) < 0)
            refused = "the software parameters";
    }
    if (refused)
        std::fprintf(stderr, "ALSA: PCM \"%s\" refuses %s for %s in the mode \"%s\": %s\n", pcmName, refused,
                     directionName(direction), m.name, snd_strerror(err));
    return err;
}

template <class Call>
bool retried(Call call) {
    for (int attempt = 0; attempt < kDeviceCallTries; ++attempt) {
        if (call() >= 0) return true;
        std::this_thread::sleep_for(kRetryPause);
    }
    return false;
}

}  // namespace

struct ZQ_Rts_Alsa::Stream {
    snd_pcm_t* capture = nullptr;
    snd_pcm_t* playback = nullptr;
    bool linked = false;
    snd_pcm_uframes_t period = 0;
    int sampleBytes = 0;
    int playbackChannels = 0;
    int waitMs = 0;  // how long one wait for capture may take before the loop looks at the stop request
    uint8_t* input = nullptr;
    uint8_t* output = nullptr;
    uint8_t* silence = nullptr;
    pthread_t thread{};
    bool threadStarted = false;
    std::atomic<bool> stopRequested{false};
    // Holds its token while nobody stops; free takes it, and the thread gives it back once it has left
    // its loop, after which it no longer touches the channel lists.
    std::binary_semaphore stopSignal{1};

    std::atomic<uint32_t>* xruns = nullptr;
    std::atomic<uint32_t>* dropped = nullptr;

    ~Stream() {
        delete[] input;
        delete[] output;
        delete[] silence;
    }

    // Reads one whole period into `input`: false when a stop was asked for first or the device is lost.
    bool readPeriod(bool& lost) {
        snd_pcm_uframes_t got = 0;
        const size_t frameBytes = static_cast<size_t>(kCaptureChannels * sampleBytes);
        while (got < period) {
            if (stopRequested.load(std::memory_order_acquire)) return false;
            const snd_pcm_sframes_t n = snd_pcm_readi(capture, input + got * frameBytes, period - got);
            if (n > 0)
                got += static_cast<snd_pcm_uframes_t>(n);
            else if (n == 0 || n == -EAGAIN)
                snd_pcm_wait(capture, waitMs);
            else if (!recover(capture, static_cast<int>(n))) {
                lost = true;
                return false;
            }
        }
        return true;
    }

    // Hands `output` to playback unless its buffer is full, in which case the block is dropped.
    bool writeBlock() {
        snd_pcm_sframes_t avail = snd_pcm_avail_update(playback);
        if (avail < 0) {
            if (!recover(playback, static_cast<int>(avail))) return false;
            avail = snd_pcm_avail_update(playback);
        }
        if (avail >= 0 && static_cast<snd_pcm_uframes_t>(avail) < period) {
            dropped->fetch_add(1, std::memory_order_relaxed);
            return true;
        }
        const snd_pcm_sframes_t n = snd_pcm_writei(playback, output, period);
        return n >= 0 || recover(playback, static_cast<int>(n));
    }

    // An overrun or underrun is counted and mended, and streaming goes on from a fresh prefill; any other
    // failure means the device is gone.
    bool recover(snd_pcm_t* pcm, int err) {
        if (err == -EAGAIN) return true;
        if (err == -EPIPE || err == -ESTRPIPE) xruns->fetch_add(1, std::memory_order_relaxed);
        if (linked) {
            // The pair stops and starts as one, so both are prepared and started again together.
            if (err != -EPIPE && err != -ESTRPIPE && snd_pcm_recover(pcm, err, 1) < 0) return false;
            snd_pcm_drop(capture);
            if (snd_pcm_prepare(capture) < 0 || snd_pcm_prepare(playback) < 0) return false;
            prefill();
            return snd_pcm_start(capture) >= 0;
        }
        if (snd_pcm_recover(pcm, err, 1) < 0) return false;
        if (pcm == playback) {
            prefill();
            return snd_pcm_start(playback) >= 0;
        }
        return true;  // capture starts again with the next read
    }

    void prefill() {
        for (int k = 0; k < kPrefillPeriods; ++k) snd_pcm_writei(playback, silence, period);
    }
};

ZQ_Chain ZQ_Rts_Alsa::drivers;

ZQ_Rts_Alsa::ZQ_Rts_Alsa() : ZQ_Rts("ALSA") {}

ZQ_Rts_Alsa::~ZQ_Rts_Alsa() { closeStream(); }

ZQ_result ZQ_Rts_Alsa::classInit(BlockCallback block) {
    blockCallback = block;
    snd_lib_error_set_handler(quietAlsa);
    auto* driver = new (std::nothrow) ZQ_Rts_Alsa;
    if (!driver) return ZQ_ERROR_MEMORY_CANNOT_ALLOCATE;
    driver->enlist(drivers);
    return ZQ_OK;
}

void ZQ_Rts_Alsa::classExit() { deleteAll(drivers); }

const char* ZQ_Rts_Alsa::pcmName() {
    const char* name = std::getenv("ZQ_ALSA_PCM");
    return name && *name ? name : "default";
}

bool ZQ_Rts_Alsa::linked() const { return stream && stream->linked; }

ZQ_result ZQ_Rts_Alsa::init() {
    ZQ_result result = ZQ_Rts::init();
    if (result != ZQ_OK) return result;
    const char* pcm = pcmName();
    for (int bits : kProbedWidths) {
        for (int rate : kProbedRates) {
            const snd_pcm_format_t format = formatFor(bits);
            if (!accepts(pcm, SND_PCM_STREAM_CAPTURE, format, rate, kCaptureChannels)) continue;
            for (int channels : kProbedPlaybackChannels) {
                if (!accepts(pcm, SND_PCM_STREAM_PLAYBACK, format, rate, channels)) continue;
                if (!addTenMillisecondMode(modes, rate, bits, channels))
                    return ZQ_ERROR_MEMORY_CANNOT_ALLOCATE;
            }
        }
    }
    for (const char* name : kInputNames)
        if (!addChannel(inputs, name)) return ZQ_ERROR_MEMORY_CANNOT_ALLOCATE;
    return ZQ_OK;
}

ZQ_result ZQ_Rts_Alsa::mode(ZQ_Rts::Mode* m) {
    ZQ_result result = ZQ_Rts::mode(m);
    if (result != ZQ_OK) return result;
    closeStream();  // what a free that gave up left open
    xrunCount.store(0, std::memory_order_relaxed);
    droppedCount.store(0, std::memory_order_relaxed);

    stream = new (std::nothrow) Stream;
    if (!stream) return ZQ_ERROR_MEMORY_CANNOT_ALLOCATE;
    Stream& s = *stream;
    const char* pcm = pcmName();
    for (auto [handle, direction] :
         {std::pair{&s.capture, SND_PCM_STREAM_CAPTURE}, std::pair{&s.playback, SND_PCM_STREAM_PLAYBACK}}) {
        const int err = snd_pcm_open(handle, pcm, direction, SND_PCM_NONBLOCK);
        if (err < 0) {
            *handle = nullptr;
            std::fprintf(stderr, "ALSA: cannot open PCM \"%s\" for %s: %s\n", pcm, directionName(direction),
                         snd_strerror(err));
            closeStream();
            return ZQ_ERROR_AUDIO_CANNOT_OPEN;
        }
    }
    if (configure(s.capture, pcm, SND_PCM_STREAM_CAPTURE, *m, kCaptureChannels) < 0 ||
        configure(s.playback, pcm, SND_PCM_STREAM_PLAYBACK, *m, static_cast<unsigned>(m->channels)) < 0) {
        closeStream();
        return ZQ_ERROR_AUDIO;
    }

    s.period = static_cast<snd_pcm_uframes_t>(m->block);
    s.sampleBytes = m->bits / 8;
    s.playbackChannels = m->channels;
    s.waitMs = static_cast<int>(2 * 1000 * s.period / static_cast<snd_pcm_uframes_t>(m->rate)) + 1;
    const size_t outputBytes = s.period * static_cast<size_t>(s.playbackChannels * s.sampleBytes);
    s.input = new (std::nothrow) uint8_t[s.period * kCaptureChannels * s.sampleBytes]();
    s.output = new (std::nothrow) uint8_t[outputBytes]();
    s.silence = new (std::nothrow) uint8_t[outputBytes]();
    if (!s.input || !s.output || !s.silence) {
        closeStream();
        return ZQ_ERROR_MEMORY_CANNOT_ALLOCATE;
    }

    inputs.forEach<ZQ_Rts::Chan>([&](ZQ_Rts::Chan* chan) {
        chan->format = interleavedFormat(m->bits, kCaptureChannels);
        chan->count = m->block;
        chan->data = nullptr;
    });
    for (int j = 0; j < m->channels && j < 4; ++j) {
        ZQ_Rts::Chan* chan = addChannel(outputs, kOutputNames[j]);
        if (!chan) {
            ZQ_Rts::free();
            current = m;
            closeStream();
            return ZQ_ERROR_MEMORY_CANNOT_ALLOCATE;
        }
        chan->format = interleavedFormat(m->bits, m->channels);
        chan->count = m->block;
    }

    // Plug-in PCMs refuse the link; those two streams are then started one after the other.
    s.linked = snd_pcm_link(s.capture, s.playback) == 0;
    s.xruns = &xrunCount;
    s.dropped = &droppedCount;
    s.prefill();
    int err = snd_pcm_start(s.capture);
    if (err >= 0 && !s.linked) err = snd_pcm_start(s.playback);
    if (err >= 0)
        err = -pthread_create(
            &s.thread, nullptr,
            [](void* driver) -> void* {
                static_cast<ZQ_Rts_Alsa*>(driver)->streamLoop();
                return nullptr;
            },
            this);
    if (err < 0) {
        std::fprintf(stderr, "ALSA: cannot start PCM \"%s\": %s\n", pcm, snd_strerror(err));
        ZQ_Rts::free();
        current = m;
        closeStream();
        return ZQ_ERROR_AUDIO;
    }
    s.threadStarted = true;
    return ZQ_OK;
}

ZQ_result ZQ_Rts_Alsa::free() {
    if (!stream || !stream->threadStarted) {
        closeStream();
        return ZQ_Rts::free();
    }
    Stream& s = *stream;
    (void)s.stopSignal.try_acquire_for(kStopWait);
    s.stopRequested.store(true, std::memory_order_release);
    s.stopRequested.notify_all();
    if (!s.stopSignal.try_acquire_for(kStopWait)) return ZQ_ERROR_AUDIO_CANNOT_INPUT_STOP;
    s.stopSignal.release();
    pthread_join(s.thread, nullptr);
    s.threadStarted = false;

    // The thread has left its loop, so the output channels can go.
    ZQ_result result = ZQ_Rts::free();
    if (result != ZQ_OK) return result;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!retried([&] { return snd_pcm_drop(s.capture); })) return ZQ_ERROR_AUDIO_CANNOT_INPUT_STOP;
    if (!retried([&] { return snd_pcm_drop(s.playback); })) return ZQ_ERROR_AUDIO_CANNOT_OUTPUT_RESET;
    // Closing releases the handle whatever it answers, so it is never tried twice.
    const int captureClosed = snd_pcm_close(s.capture);
    s.capture = nullptr;
    if (captureClosed < 0) return ZQ_ERROR_AUDIO_CANNOT_INPUT_CLOSE;
    const int playbackClosed = snd_pcm_close(s.playback);
    s.playback = nullptr;
    if (playbackClosed < 0) return ZQ_ERROR_AUDIO_CANNOT_OUTPUT_CLOSE;
    closeStream();
    return ZQ_OK;
}

void ZQ_Rts_Alsa::closeStream() {
    if (!stream) return;
    if (stream->threadStarted) {
        stream->stopRequested.store(true, std::memory_order_release);
        stream->stopRequested.notify_all();
        pthread_join(stream->thread, nullptr);
    }
    if (stream->capture) snd_pcm_close(stream->capture);
    if (stream->playback) snd_pcm_close(stream->playback);
    delete stream;
    stream = nullptr;
}

void ZQ_Rts_Alsa::streamLoop() {
    // Real-time scheduling where the system grants it; the loop runs the same without it.
    sched_param priority{};
    priority.sched_priority = sched_get_priority_min(SCHED_FIFO) + 10;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);

    Stream& s = *stream;
    const size_t sampleBytes = static_cast<size_t>(s.sampleBytes);
    bool lost = false;
    while (s.readPeriod(lost)) {
        size_t j = 0;
        inputs.forEach<ZQ_Rts::Chan>([&](ZQ_Rts::Chan* chan) { chan->data = s.input + j++ * sampleBytes; });
        j = 0;
        outputs.forEach<ZQ_Rts::Chan>([&](ZQ_Rts::Chan* chan) { chan->data = s.output + j++ * sampleBytes; });
        if (blockCallback) blockCallback();
        if (!s.writeBlock()) {
            lost = true;
            break;
        }
    }
    // A lost device calls no more blocks, but the channel lists stay until free takes them.
    if (lost) s.stopRequested.wait(false, std::memory_order_acquire);
    s.stopSignal.release();
}
