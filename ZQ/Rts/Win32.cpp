/*
 * Streams audio through the Windows waveIn and waveOut calls, with recording as the clock: while a
 * mode runs, a recorded buffer that comes back makes the block callback run once, and the result
 * goes to an output buffer the device has finished playing. init probes which formats open, mode
 * opens both devices and queues the input buffers, and free takes the stream down again. The
 * devices' callback and the caller's thread share one Wave; its stopping and inBlock flags, a mask
 * of returned buffers and a one-token semaphore let free wait until the callback has let go.
 */
#include "ZQ/Rts/Win32.h"

// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "ZQ/Rts/InterleavedLayout.h"

namespace {

using zq::rts::addChannel;
using zq::rts::addTenMillisecondMode;
using zq::rts::interleavedFormat;
using zq::rts::kInputNames;
using zq::rts::kOutputNames;

constexpr int kBuffers = ZQ_Rts_Win32::kBuffers;
constexpr int kProbedWidths[] = {32, 24, 16};
constexpr int kProbedRates[] = {48000, 96000, 192000, 44100};
constexpr int kProbedOutputChannels[] = {4, 2};
constexpr int kInputChannels = 2;
constexpr UINT kDevice = 0;
// WAVE_FORMAT_DIRECT forbids format conversion on the way to the device, so a probe that opens
// means the device takes that format itself.
constexpr DWORD kOpenFlags = WAVE_MAPPED | WAVE_FORMAT_DIRECT;
constexpr DWORD kStopWaitMs = 10000;
// Each failed try is followed by a pause, so a call that keeps failing holds free up for 10 * 500
// ms = 5 seconds.
constexpr int kDeviceCallTries = 10;
constexpr DWORD kRetryPauseMs = 500;
// One bit for each of eight input buffers. Another kBuffers needs another value here, and more
// than eight a wider stopMask.
constexpr uint8_t kAllStopped = 0xFF;

ZQ_Rts::BlockCallback blockCallback = nullptr;
// The driver whose lists the blocks point at; set by init and kept.
std::atomic<ZQ_Rts_Win32*> activeDriver{nullptr};
// One bit per input buffer that came back after free asked the blocks to stop.
std::atomic<uint8_t> stopMask{0};

// nBlockAlign has to be set before the byte rate that is computed from it. For 4 channels of 24
// bits at 48000 Hz a frame is 4 * 24 / 8 = 12 bytes, and the rate 576000 bytes a second.
void setFormat(WAVEFORMATEX& format, int channels, int rate, int bits) {
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.wBitsPerSample = static_cast<WORD>(bits);
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = static_cast<DWORD>(rate) * format.nBlockAlign;
    format.cbSize = 0;
}

template <class Call>
bool retried(Call call) {
    for (int attempt = 0; attempt < kDeviceCallTries; ++attempt) {
        if (call() == MMSYSERR_NOERROR) return true;
        Sleep(kRetryPauseMs);
    }
    return false;
}

}  // namespace

// What the devices hold on to while a mode is open. Headers, tags and buffers are known to Windows
// by address, so they must neither move nor go before the devices have given them back.
struct ZQ_Rts_Win32::Wave {
    struct BufferTag {
        ZQ_Rts_Win32* driver;
        int index;
    };

    // These point into blockMemory and own nothing; only blockMemory and scratch are deleted.
    uint8_t* outputBuffers[kBuffers] = {};
    uint8_t* inputBuffers[kBuffers] = {};
    uint8_t* blockMemory = nullptr;
    // Where a block writes when no output buffer is done: the device holds all eight then.
    uint8_t* scratch = nullptr;
    WAVEHDR inputHeaders[kBuffers] = {};
    WAVEHDR outputHeaders[kBuffers] = {};
    WAVEFORMATEX waveFormat = {};
    HWAVEIN inputHandle = nullptr;
    HWAVEOUT outputHandle = nullptr;
    // A header's dwUser points at its tag, which is how the callback gets from a bare header to
    // the driver and the buffer's number.
    BufferTag tags[kBuffers] = {};
    HANDLE stopSignal = nullptr;  // a semaphore of one token
    size_t sampleBytes = 0;
    // Up while no block may touch the channel lists or the buffers; `inBlock` is up while one does.
    // The two together keep free from deleting the outputs under a block in progress.
    std::atomic<bool> stopping{true};
    std::atomic<bool> inBlock{false};
    // Blocks whose output was not queued, counted over all modes since construction.
    std::atomic<long> dropped{0};

    // The devices' callbacks: a recorded buffer drives one block; played buffers need nothing.
    static void CALLBACK inputArrived(HWAVEIN, UINT message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR);
    static void CALLBACK outputDone(HWAVEOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}

    explicit Wave(ZQ_Rts_Win32* driver) {
        waveFormat.wFormatTag = WAVE_FORMAT_PCM;
        for (int k = 0; k < kBuffers; ++k) tags[k] = {driver, k};
        resetHeaders();
    }
    ~Wave() {
        if (stopSignal) CloseHandle(stopSignal);
        delete[] blockMemory;
        delete[] scratch;
    }

    // Headers start as WHDR_DONE because the callback takes that flag to mean a free output
    // buffer; without it no output would ever be queued. The semaphore is made anew with its token
    // in place, whatever an earlier stop left behind. Call it only while no device holds a header.
    void resetHeaders() {
        for (int k = 0; k < kBuffers; ++k) {
            for (WAVEHDR* header : {&inputHeaders[k], &outputHeaders[k]}) {
                *header = {};
                header->dwUser = reinterpret_cast<DWORD_PTR>(&tags[k]);
                header->dwFlags = WHDR_DONE;
            }
            inputHeaders[k].dwLoops = 0;
            outputHeaders[k].dwLoops = 1;
        }
        if (stopSignal) CloseHandle(stopSignal);
        stopSignal = CreateSemaphoreA(nullptr, 1, 1, nullptr);
    }

    // Returns every queued buffer, closes both devices and releases the block memory; used where a mode
    // fails half-way and where the driver goes with its devices still open.
    void release() {
        // The flag goes up before the reset below: waveInReset hands the queued buffers back
        // through the callback, which would otherwise queue them again and run blocks.
        stopping.store(true);
        while (inBlock.load()) Sleep(1);
        if (inputHandle) {
            waveInReset(inputHandle);
            while (inBlock.load()) Sleep(1);
            // A mode can fail with only some of the headers prepared, so each is checked.
            for (WAVEHDR& header : inputHeaders)
                if (header.dwFlags & WHDR_PREPARED)
                    waveInUnprepareHeader(inputHandle, &header, sizeof header);
            waveInClose(inputHandle);
            inputHandle = nullptr;
        }
        if (outputHandle) {
            waveOutReset(outputHandle);
            waveOutClose(outputHandle);
            outputHandle = nullptr;
        }
        delete[] blockMemory;
        // A null blockMemory also tells free that there is no stream to stop.
        blockMemory = nullptr;
        delete[] scratch;
        scratch = nullptr;
    }
};

ZQ_Chain ZQ_Rts_Win32::drivers;

ZQ_Rts_Win32::ZQ_Rts_Win32() : ZQ_Rts("Windows"), wave(new (std::nothrow) Wave(this)) {}

ZQ_Rts_Win32::~ZQ_Rts_Win32() {
    if (wave) wave->release();
    delete wave;
}

ZQ_result ZQ_Rts_Win32::classInit(BlockCallback block) {
    blockCallback = block;
    auto* driver = new (std::nothrow) ZQ_Rts_Win32;
    // The other methods use wave without a check, so a driver that could not get one must not
    // reach the lists.
    if (driver && !driver->wave) {
        delete driver;
        driver = nullptr;
    }
    if (!driver) return ZQ_ERROR_MEMORY_CANNOT_ALLOCATE;
    driver->enlist(drivers);
    return ZQ_OK;
}

void ZQ_Rts_Win32::classExit() { deleteAll(drivers); }

// Finds the modes by opening and closing the devices for real: 3 widths, 4 rates and 2 output
// channel counts give at most 24. A width and rate the input refuses is skipped without trying the
// output, as a mode needs both.
ZQ_result ZQ_Rts_Win32::init() {
    ZQ_result result = ZQ_Rts::init();
    if (result != ZQ_OK) return result;
    WAVEFORMATEX& format = wave->waveFormat;
    for (int bits : kProbedWidths) {
        for (int rate : kProbedRates) {
            setFormat(format, kInputChannels, rate, bits);
            HWAVEIN in = nullptr;
            if (waveInOpen(&in, kDevice, &format, 0, 0, kOpenFlags) != MMSYSERR_NOERROR) continue;
            waveInClose(in);
            for (int channels : kProbedOutputChannels) {
                setFormat(format, channels, rate, bits);
                HWAVEOUT out = nullptr;
                if (waveOutOpen(&out, kDevice, &format, 0, 0, kOpenFlags) != MMSYSERR_NOERROR) continue;
                waveOutClose(out);
                if (!addTenMillisecondMode(modes, rate, bits, channels))
                    return ZQ_ERROR_MEMORY_CANNOT_ALLOCATE;
            }
        }
    }
    for (const char* name : kInputNames)
        if (!addChannel(inputs, name)) return ZQ_ERROR_MEMORY_CANNOT_ALLOCATE;
    activeDriver.store(this);
    return ZQ_OK;
}

ZQ_result ZQ_Rts_Win32::mode(ZQ_Rts::Mode* m) {
    ZQ_result result = ZQ_Rts::mode(m);
    if (result != ZQ_OK) return result;
    Wave& w = *wave;
    w.release();  // what a free that gave up left open
    // Gives back devices and memory only. The recorded mode and the output channels already added
    // stay until free, which then goes straight to the base class.
    auto fail = [&](ZQ_result error) {
        w.release();
        return error;
    };

    setFormat(w.waveFormat, kInputChannels, m->rate, m->bits);
    if (waveInOpen(&w.inputHandle, kDevice, &w.waveFormat, reinterpret_cast<DWORD_PTR>(&Wave::inputArrived),
                   0, kOpenFlags | CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        w.inputHandle = nullptr;
        return fail(ZQ_ERROR_AUDIO_CANNOT_OPEN);
    }
    setFormat(w.waveFormat, m->channels, m->rate, m->bits);
    if (waveOutOpen(&w.outputHandle, kDevice, &w.waveFormat, reinterpret_cast<DWORD_PTR>(&Wave::outputDone),
                    0, kOpenFlags | CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        w.outputHandle = nullptr;
        return fail(ZQ_ERROR_AUDIO_CANNOT_OPEN);
    }

    w.sampleBytes = static_cast<size_t>(m->bits / 8);
    const size_t channelBlock = w.sampleBytes * static_cast<size_t>(m->block);
    const size_t outputChannels = static_cast<size_t>(m->channels);
    // One zeroed block holds all output buffers, then all input buffers. With 480 frames of 24
    // bits and 4 outputs, channelBlock is 1440 bytes: outputs lie 5760 apart from 0, inputs 2880
    // apart from 46080, and the end is at 69120.
    w.blockMemory = new (std::nothrow) uint8_t[kBuffers * channelBlock * (outputChannels + kInputChannels)]();
    w.scratch = new (std::nothrow) uint8_t[channelBlock * outputChannels]();
    if (!w.blockMemory || !w.scratch) return fail(ZQ_ERROR_MEMORY_CANNOT_ALLOCATE);
    for (int k = 0; k < kBuffers; ++k) {
        w.outputBuffers[k] = w.blockMemory + static_cast<size_t>(k) * channelBlock * outputChannels;
        w.inputBuffers[k] = w.blockMemory + kBuffers * channelBlock * outputChannels +
                            static_cast<size_t>(k) * kInputChannels * channelBlock;
    }
    // This clears the headers, so it has to come before their memory and lengths are filled in.
    w.resetHeaders();

    // The input channels live from init to exit and are only refitted to the mode; the output
    // channels are made anew here because free deletes them.
    inputs.forEach<ZQ_Rts::Chan>([&](ZQ_Rts::Chan* chan) {
        chan->format = interleavedFormat(m->bits, kInputChannels);
        chan->count = m->block;
        chan->data = nullptr;
    });
    for (int j = 0; j < m->channels && j < 4; ++j) {
        ZQ_Rts::Chan* chan = addChannel(outputs, kOutputNames[j]);
        if (!chan) return fail(ZQ_ERROR_MEMORY_CANNOT_ALLOCATE);
        chan->format = interleavedFormat(m->bits, m->channels);
        chan->count = m->block;
    }

    // Input buffers are all queued before recording starts. Output buffers just get their memory
    // and are prepared when a block is written.
    for (int k = 0; k < kBuffers; ++k) {
        WAVEHDR& in = w.inputHeaders[k];
        in.lpData = reinterpret_cast<LPSTR>(w.inputBuffers[k]);
        in.dwBufferLength = static_cast<DWORD>(kInputChannels * channelBlock);
        if (waveInPrepareHeader(w.inputHandle, &in, sizeof in) != MMSYSERR_NOERROR ||
            waveInAddBuffer(w.inputHandle, &in, sizeof in) != MMSYSERR_NOERROR)
            return fail(ZQ_ERROR_AUDIO);
        WAVEHDR& out = w.outputHeaders[k];
        out.lpData = reinterpret_cast<LPSTR>(w.outputBuffers[k]);
        out.dwBufferLength = static_cast<DWORD>(outputChannels * channelBlock);
    }
    // Lowered before recording starts: a buffer arriving while it is up is taken as stopped and
    // not queued again.
    w.stopping.store(false);
    if (waveInStart(w.inputHandle) != MMSYSERR_NOERROR) return fail(ZQ_ERROR_AUDIO);
    return ZQ_OK;
}

ZQ_result ZQ_Rts_Win32::free() {
    Wave& w = *wave;
    if (!w.blockMemory) return ZQ_Rts::free();  // a mode that failed has already given everything back
    stopMask.store(0);
    // Takes the semaphore's only token, which is there at once, so that the second wait below
    // lasts until the callback releases it.
    WaitForSingleObject(w.stopSignal, kStopWaitMs);
    // No block is under way once `stopping` is up and `inBlock` down; the outputs can go.
    w.stopping.store(true);
    while (w.inBlock.load()) Sleep(1);
    ZQ_result result = ZQ_Rts::free();
    if (result != ZQ_OK) return result;
    // Returns when the last of the eight buffers has come back, or after ten seconds at the
    // latest. The token is then put back for the next stop.
    WaitForSingleObject(w.stopSignal, kStopWaitMs);
    ReleaseSemaphore(w.stopSignal, 1, nullptr);
    Sleep(100);
    // A call that fails on all its tries ends free here, with the remaining handles and the memory
    // kept; the next mode or the destructor releases them.
    if (!retried([&] { return waveInStop(w.inputHandle); })) return ZQ_ERROR_AUDIO_CANNOT_INPUT_STOP;
    if (!retried([&] { return waveOutReset(w.outputHandle); })) return ZQ_ERROR_AUDIO_CANNOT_OUTPUT_RESET;
    if (!retried([&] { return waveInClose(w.inputHandle); })) return ZQ_ERROR_AUDIO_CANNOT_INPUT_CLOSE;
    w.inputHandle = nullptr;
    if (!retried([&] { return waveOutClose(w.outputHandle); })) return ZQ_ERROR_AUDIO_CANNOT_OUTPUT_CLOSE;
    w.outputHandle = nullptr;
    delete[] w.blockMemory;
    w.blockMemory = nullptr;
    delete[] w.scratch;
    w.scratch = nullptr;
    return ZQ_OK;
}

void CALLBACK ZQ_Rts_Win32::Wave::inputArrived(HWAVEIN, UINT message, DWORD_PTR, DWORD_PTR param1,
                                               DWORD_PTR) {
    // Opening and closing the device also send messages here, and those carry no header in param1.
    if (message != WIM_DATA || !activeDriver.load()) return;
    auto* header = reinterpret_cast<WAVEHDR*>(param1);
    const auto* tag = reinterpret_cast<const Wave::BufferTag*>(header->dwUser);
    ZQ_Rts_Win32* driver = tag->driver;
    Wave& w = *driver->wave;
    const int k = tag->index;
    // Raised before stopping is read, while free raises stopping before it reads inBlock.
    // Whichever comes first, at least one side sees the other, so no block runs on channels being
    // deleted.
    w.inBlock.store(true);
    if (w.stopping.load() || !driver->current) {
        // fetch_or returns the mask as it was, so this buffer's bit is added again for the test:
        // with 0x7F already set, buffer 7 makes 0xFF and wakes free. A buffer counted here is not
        // queued again, which drains the device.
        if ((stopMask.fetch_or(static_cast<uint8_t>(1u << k)) | (1u << k)) == kAllStopped)
            ReleaseSemaphore(w.stopSignal, 1, nullptr);
        w.inBlock.store(false);
        return;
    }
    // The buffer joins the end of the queue before the block has read it, so the block must finish
    // before the device has filled the buffers ahead and reaches this one.
    waveInAddBuffer(w.inputHandle, header, sizeof *header);

    size_t j = 0;
    // Samples are interleaved, so a channel starts one sample after the one before it: at bytes 0
    // and 3 for 24-bit stereo. The stride in its format word does the rest.
    driver->inputs.forEach<ZQ_Rts::Chan>(
        [&](ZQ_Rts::Chan* chan) { chan->data = w.inputBuffers[k] + j++ * w.sampleBytes; });
    int done = 0, first = -1, second = -1;
    for (int i = 0; i < kBuffers; ++i) {
        if (!(w.outputHeaders[i].dwFlags & WHDR_DONE)) continue;
        if (done == 0) first = i;
        if (done == 1) second = i;
        ++done;
    }
    uint8_t* target = first >= 0 ? w.outputBuffers[first] : w.scratch;
    j = 0;
    driver->outputs.forEach<ZQ_Rts::Chan>(
        [&](ZQ_Rts::Chan* chan) { chan->data = target + j++ * w.sampleBytes; });
    if (blockCallback) blockCallback();
    // The block callback runs even when its output has nowhere to go, so the host keeps its pace
    // with the input. With no buffer done it wrote to scratch; with just one, that buffer was
    // filled but stays unqueued and is used again by the next block.
    if (done < 2) w.dropped.fetch_add(1, std::memory_order_relaxed);
    if (done >= 2) {
        // Six or more done means at most two are still queued. At the start all eight are done, so
        // buffer 0 goes out with sound and buffer 1 with silence; if neither has finished by the
        // next block, six are done and two more go out, and with four done only one does.
        for (int index : {first, done >= 6 ? second : -1}) {
            if (index < 0) continue;
            WAVEHDR& out = w.outputHeaders[index];
            // The second buffer only deepens a queue that ran low: it carries silence, never the samples
            // of the earlier block it last played, which would sound again out of place.
            if (index == second) std::memset(out.lpData, 0, out.dwBufferLength);
            // Overwriting the flags drops WHDR_DONE, so the next block does not pick this buffer
            // while it is queued.
            out.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
            out.dwLoops = 1;
            waveOutPrepareHeader(w.outputHandle, &out, sizeof out);
            waveOutWrite(w.outputHandle, &out, sizeof out);
        }
    }
    w.inBlock.store(false);
}

long ZQ_Rts_Win32::droppedBlocks() const { return wave->dropped.load(std::memory_order_relaxed); }
