// Pitch shifters. Two taps read the input at delays that sweep through two windows' length, and a
// squared sine over the window hands the sound from one tap to the other; a delay that changes
// steadily is a pitch that changes by 1 - step / 16384. Delays and the phase are in 1/16384 sample.
#pragma once

#include <atomic>
#include <cstdint>

#include "ZQ/Sound/Effect.h"

// The shifter's state and settings, shared by both variants. Both work through the effect's planes
// (the on/off crossfade reaches them) and ignore the output mode.
class ZQ_API ZQ_ShiftBase : public ZQ_Effect {
public:
    static constexpr uint32_t kRingSize = 8192;
    static constexpr uint32_t kRingMask = kRingSize - 1;
    static constexpr int32_t kOne = 16384;  // one sample of delay
    // The window at the default clock: 512 samples at 48000 Hz.
    static constexpr int32_t kDefaultSpan = 512 * kOne;
    // The longest window whose two taps still stay within the input ring (2 windows plus the
    // interpolation's second sample); clocks above about 384 kHz get this one.
    static constexpr int32_t kMaxSpan = (kRingSize - 1) * (kOne / 2);

    ZQ_Ref<ZQ_Buffer> input;  // cleared when the buffer is deleted
    ZQ_Ref<ZQ_Buffer> output;
    uint32_t writePos = 0;          // counts down, so that delay d is at writePos + d
    std::atomic<int32_t> phase{0};  // the first tap's delay, within 0 .. span - 1
    int32_t inputRing[kRingSize] = {};
    int32_t outputRing[kRingSize] = {};       // the variant without level compensation leaves it alone
    std::atomic<int32_t> step{0};             // change of delay per sample
    std::atomic<int32_t> span{kDefaultSpan};  // the window length

    // The window for sample rate `clock`: 10.7 ms, at most kMaxSpan.
    static int32_t spanFor(int32_t clock);

    void clockChanged() override;
    void reset() override;

protected:
    // `phase` moved on by `by` and brought back into 0 .. window - 1. One step of a window is the
    // rule; a phase set far outside, or a step longer than a window, is reduced in one go.
    static int32_t advance(int32_t phase, int32_t by, int32_t window) {
        int64_t p = static_cast<int64_t>(phase) + by;
        if (p < 0)
            p += window;
        else if (p >= window)
            p -= window;
        if (p < 0 || p >= window) {
            p %= window;
            if (p < 0) p += window;
        }
        return static_cast<int32_t>(p);
    }
    struct Block {
        const int32_t* in;
        int32_t* out;
        int32_t n;  // 0 unless both buffers have planes
    };
    // This block's planes, the input fetched first, and the samples to run.
    Block block();
    // The sweep both variants run over a block of `window` and `by`: each input sample goes into the
    // ring, the phase moves on, and `blend(w, p)` gives the output sample from the ring at write
    // position w and phase p.
    template <class Blend>
    void sweep(int32_t window, int32_t by, Blend blend);
    static ZQ_value stepOption(ZQ_ShiftBase* self, const ZQ_value& value, bool allowFreeze);
    static ZQ_value phaseOption(ZQ_ShiftBase* self, const ZQ_value& value);
};

// With level compensation: where the two windows cross, the output of one compensation delay ago is
// taken out, which holds the level of the blend up.
class ZQ_API ZQ_Effect_Shift : public ZQ_ShiftBase {
public:
    void process() override;

    // The compensation delay for `window` and `step`, in 1/16384 sample; `step` is never kOne.
    static int64_t compensationDelay(int32_t window, int32_t step);

    static ZQ_value m_i(ZQ_Effect_Shift* self, ZQ_value value);
    static ZQ_value m_o(ZQ_Effect_Shift* self, ZQ_value value);
    static ZQ_value m_s(ZQ_Effect_Shift* self, ZQ_value value);
    static ZQ_value m_p(ZQ_Effect_Shift* self, ZQ_value value);

    static const ZQ_Option options[];
};

// The two taps alone, with a 32-bit interpolation on samples scaled down by 2^14 first.
class ZQ_API ZQ_Effect_Nshift : public ZQ_ShiftBase {
public:
    void process() override;

    static ZQ_value m_i(ZQ_Effect_Nshift* self, ZQ_value value);
    static ZQ_value m_o(ZQ_Effect_Nshift* self, ZQ_value value);
    static ZQ_value m_s(ZQ_Effect_Nshift* self, ZQ_value value);
    static ZQ_value m_p(ZQ_Effect_Nshift* self, ZQ_value value);

    static const ZQ_Option options[];
};
