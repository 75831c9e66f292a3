// The audio path of one block: each connected instance's input channel through its effect, the
// instances summed into a stereo mix, the mix into the driver's first two outputs. Runs on the
// driver's audio thread: it only tries the host lock, and allocates nothing.
#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/standalone/StandaloneHost.h"

namespace qorv::host {

namespace {

// A fetch-max with relaxed order: the reader only needs some recent peak, never a lock.
void raisePeak(std::atomic<float>& peak, float level) {
    float seen = peak.load(std::memory_order_relaxed);
    while (level > seen && !peak.compare_exchange_weak(seen, level, std::memory_order_relaxed)) {
    }
}

// The loops below run in groups of kLanes with fixed counts, so that the compiler turns each group into
// vector instructions at the build's usual optimisation, and finish the rest one by one.
constexpr int32_t kLanes = 8;

void addInto(float* __restrict to, const float* __restrict from, int32_t n) {
    int32_t i = 0;
    for (; i + kLanes <= n; i += kLanes)
        for (int32_t j = 0; j < kLanes; ++j) to[i + j] += from[i + j];
    for (; i < n; ++i) to[i] += from[i];
}

// The largest magnitude of `x` above `peak`; a NaN sample is passed over. It runs over every block
// three times, so it takes four samples a step where the processor offers it.
float peakOf(const float* x, int32_t n, float peak) {
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128 magnitudeBits = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 lanes = _mm_set1_ps(peak);
    // maxps answers its second operand when either is NaN, so the running maximum goes second.
    for (; i + 4 <= n; i += 4) lanes = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(x + i), magnitudeBits), lanes);
    float four[4];
    _mm_storeu_ps(four, lanes);
    for (const float lane : four) peak = lane > peak ? lane : peak;
#endif
    for (; i < n; ++i) peak = std::fabs(x[i]) > peak ? std::fabs(x[i]) : peak;
    return peak;
}

// The block's length as the driver tells it through its channels' counts: a JACK cycle longer than the
// mode's block comes in pieces, a shorter one whole, so it may differ from the mode's block.
int32_t framesOf(ZQ_Rts* driver, int32_t modeBlock) {
    if (driver->outputs.head.next != &driver->outputs.tail)
        return static_cast<ZQ_Rts::Chan*>(driver->outputs.head.next->owner)->count;
    if (driver->inputs.head.next != &driver->inputs.tail)
        return static_cast<ZQ_Rts::Chan*>(driver->inputs.head.next->owner)->count;
    return modeBlock;
}

}  // namespace

void StandaloneHost::blockCallback() {
    if (StandaloneHost* host = active.load(std::memory_order_acquire)) host->runBlock();
}

void StandaloneHost::runBlock() {
    std::unique_lock<std::timed_mutex> held(hostLock, std::try_to_lock);
    if (!held.owns_lock()) {
        skipped.fetch_add(1, std::memory_order_relaxed);
        return;  // a command is changing what this block would touch: nothing is read or written
    }
    if (!blockBuffer || currentDriver < 0) return;
    ZQ_Rts* driver = drivers[static_cast<size_t>(currentDriver)];
    const int32_t frames = framesOf(driver, blockCapacity);
    // copyBuffer refuses for good once two counts differ, and the arrays hold blockCapacity samples:
    // a block of any other length is skipped rather than converted.
    if (frames <= 0 || frames > blockCapacity) return;
    conversion.count = frames;
    float* const input = blockBuffer.get();
    float* const left = input + blockCapacity;
    float* const right = left + blockCapacity;
    float* const mixLeft = right + blockCapacity;
    float* const mixRight = mixLeft + blockCapacity;

    // Instances that share an input see the same samples; its level is taken once.
    bool measured[kMaxInputs] = {};
    const bool metered = metering.load(std::memory_order_relaxed);
    float inputLevel = 0.0f;
    bool mixed = false;
    for (auto& instance : instances) {
        if (instance->input < 0) continue;
        const ZQ_Rts::Chan* chan = slots[instance->input].chan;
        if (!chan || !chan->data || chan->count != frames) continue;
        conversion.data = reinterpret_cast<uint8_t*>(input);
        ZQ_Rts::copyBuffer(&conversion, chan);
        if (metered && !measured[instance->input]) {
            measured[instance->input] = true;
            inputLevel = peakOf(input, frames, inputLevel);
        }
        // The first instance writes the mix itself: the same sums as adding it to silence, one pass
        // over the block fewer (only a negative zero keeps its sign).
        float* inputs[] = {input};
        float* outputs[] = {mixed ? left : mixLeft, mixed ? right : mixRight};
        instance->effect->processReplacing(instance->effect, inputs, outputs, frames);
        if (mixed) {
            addInto(mixLeft, left, frames);
            addInto(mixRight, right, frames);
        }
        mixed = true;
    }
    if (!mixed) {
        std::fill(mixLeft, mixLeft + frames, 0.0f);
        std::fill(mixRight, mixRight + frames, 0.0f);
    }

    float* mixes[] = {mixLeft, mixRight};
    int written = 0;
    for (ZQ_Chain_Item* item = driver->outputs.head.next; item != &driver->outputs.tail && written < 2;
         item = item->next, ++written) {
        auto* chan = static_cast<ZQ_Rts::Chan*>(item->owner);
        if (!chan->data || chan->count != frames) continue;
        conversion.data = reinterpret_cast<uint8_t*>(mixes[written]);
        ZQ_Rts::copyBuffer(chan, &conversion);
    }
    if (metered) {
        raisePeak(inputPeak, inputLevel);
        raisePeak(outputPeak, peakOf(mixRight, frames, peakOf(mixLeft, frames, 0.0f)));
    }
}

StandaloneHost::Peaks StandaloneHost::takePeaks() {
    return {inputPeak.exchange(0.0f, std::memory_order_relaxed),
            outputPeak.exchange(0.0f, std::memory_order_relaxed)};
}

}  // namespace qorv::host
