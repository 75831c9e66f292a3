// Frequency multipliers. Each period of the input, from one upward zero crossing to the next, is
// written k times into a ring, and the ring is read k samples at a time: the pitch rises k-fold and
// the duration stays. Both work on the buffers' primary planes, outside the on/off crossfade.
#pragma once

#include <atomic>
#include <cstdint>

#include "ZQ/Sound/Effect.h"

// Repeats each period plainly; the ring and its positions outlive resets.
class ZQ_API ZQ_Effect_Freqmul : public ZQ_Effect {
public:
    static constexpr uint32_t kRingSize = 16384;
    static constexpr uint32_t kRingMask = kRingSize - 1;
    // Every period is copied factor - 1 times on the audio thread, so the factor is bounded; 64 also
    // keeps a block's reading span within 32 bits for the longest buffers.
    static constexpr int32_t kMaxFactor = 64;

    ZQ_Ref<ZQ_Buffer> input;  // cleared when the buffer is deleted
    ZQ_Ref<ZQ_Buffer> output;
    std::atomic<int32_t> factor{2};  // 1 .. kMaxFactor; 1 is a pure delay
    const float latency = 0.02f;     // seconds the reading lags behind the writing, besides one block
    uint32_t writePos = 0;
    uint32_t readPos = 0;
    uint32_t periodStart = 0;
    int32_t ring[kRingSize] = {};
    int32_t previous = -1;  // the last input sample

    void process() override;

    static ZQ_value m_i(ZQ_Effect_Freqmul* self, ZQ_value value);
    static ZQ_value m_o(ZQ_Effect_Freqmul* self, ZQ_value value);
    static ZQ_value m_k(ZQ_Effect_Freqmul* self, ZQ_value value);

    static const ZQ_Option options[];
};

// Accepts only crossings whose slope is near the running average of earlier ones, and plays the
// repetitions alternately backwards (mirrored around the crossing level) and forwards, so that the
// repeated waveform stays continuous. Honours the modes "set" and "add" and writes nothing in others.
class ZQ_API ZQ_Effect_Nefreqmul : public ZQ_Effect {
public:
    static constexpr uint32_t kRingSize = 32768;
    static constexpr uint32_t kRingMask = kRingSize - 1;
    static constexpr int32_t kMaxFactor = ZQ_Effect_Freqmul::kMaxFactor;

    ZQ_Ref<ZQ_Buffer> input;
    ZQ_Ref<ZQ_Buffer> output;
    std::atomic<int32_t> factor{2};
    const float latency = 0.02f;  // also the longest period before a crossing is taken regardless
    uint32_t writePos = 0;
    uint32_t readPos = 0;
    uint32_t periodStart = 0;
    int32_t ring[kRingSize] = {};
    int32_t previous = -1;
    double averageSlope = 0.0;           // running average of the accepted crossings' slopes
    std::atomic<double> accept{0.6};     // least slope, relative to the average, of a crossing taken
    std::atomic<double> smoothing{0.7};  // weight of the old average against a new slope

    void process() override;
    void reset() override;

    static ZQ_value m_i(ZQ_Effect_Nefreqmul* self, ZQ_value value);
    static ZQ_value m_o(ZQ_Effect_Nefreqmul* self, ZQ_value value);
    static ZQ_value m_k(ZQ_Effect_Nefreqmul* self, ZQ_value value);
    static ZQ_value m_rand(ZQ_Effect_Nefreqmul* self, ZQ_value value);
    static ZQ_value m_stab(ZQ_Effect_Nefreqmul* self, ZQ_value value);

    static const ZQ_Option options[];

private:
    // Writes the factor - 1 repetitions of the period that ends before writePos, the crossing being
    // from `before` to `x`.
    void repeatPeriod(int32_t k, int32_t x, int32_t before);
};
