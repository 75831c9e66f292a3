// The base of every processing block: membership in a pipe, a click-free on/off switch, a sample
// clock, an output mode and lazy preparation.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "ZQ/Core/Chain.h"
#include "ZQ/Core/Object.h"
#include "ZQ/Core/Reference.h"
#include "ZQ/Sound/Buffer.h"

class ZQ_Soundpipe;

// How an effect combines its result r with the sample o already in the output, wrapping in 32 bits.
enum ZQ_output_mode : int32_t {
    ZQ_MODE_SET,  // r
    ZQ_MODE_ADD,  // o + r
    ZQ_MODE_SUB,  // o - r
    ZQ_MODE_STN,  // -r
    ZQ_MODE_ADN,  // -(o + r)
    ZQ_MODE_SBN,  // r - o
    ZQ_MODE_COUNT,
};

template <int32_t Mode>
inline int32_t ZQ_combine(int32_t o, int32_t r) {
    const uint32_t uo = static_cast<uint32_t>(o), ur = static_cast<uint32_t>(r);
    if constexpr (Mode == ZQ_MODE_SET) return r;
    if constexpr (Mode == ZQ_MODE_ADD) return static_cast<int32_t>(uo + ur);
    if constexpr (Mode == ZQ_MODE_SUB) return static_cast<int32_t>(uo - ur);
    if constexpr (Mode == ZQ_MODE_STN) return static_cast<int32_t>(0u - ur);
    if constexpr (Mode == ZQ_MODE_ADN) return static_cast<int32_t>(0u - (uo + ur));
    if constexpr (Mode == ZQ_MODE_SBN) return static_cast<int32_t>(ur - uo);
}

// Calls `loop(std::integral_constant<int32_t, M>{})` for the mode M in effect, so that the choice is
// made once per block and the per-sample loop has no branch.
template <class Loop>
inline void ZQ_with_mode(int32_t mode, Loop&& loop) {
    switch (mode) {
        case ZQ_MODE_ADD: loop(std::integral_constant<int32_t, ZQ_MODE_ADD>{}); break;
        case ZQ_MODE_SUB: loop(std::integral_constant<int32_t, ZQ_MODE_SUB>{}); break;
        case ZQ_MODE_STN: loop(std::integral_constant<int32_t, ZQ_MODE_STN>{}); break;
        case ZQ_MODE_ADN: loop(std::integral_constant<int32_t, ZQ_MODE_ADN>{}); break;
        case ZQ_MODE_SBN: loop(std::integral_constant<int32_t, ZQ_MODE_SBN>{}); break;
        default: loop(std::integral_constant<int32_t, ZQ_MODE_SET>{}); break;
    }
}

class ZQ_API ZQ_Effect : public ZQ_Object {
public:
    static const char* const modeWords[ZQ_MODE_COUNT];
    // The highest sample rate `-clock` takes, in Hz: far above any audio device's, and low enough that
    // a filter's coefficient keeps a cutoff resolution below 0.01 Hz.
    static constexpr int32_t kMaxClock = 1 << 24;

    ZQ_Chain_Item membership{this};  // place in the pipe's effect list
    bool ready = false;              // set by prepare; only a ready effect is processed
    // Control threads write the mode and the switch while the audio thread reads them once a block.
    std::atomic<int32_t> mode{ZQ_MODE_SET};
    int32_t clock = 0;           // sample rate in Hz
    bool wasOn = true;           // on-state during the previous block
    std::atomic<bool> on{true};  // requested on-state
    ZQ_Soundpipe* pipe = nullptr;
    // This block's transition, set by the pipe before `process`: 0 steady, +1 fading in, -1 out.
    int32_t direction = 0;

    // Joins the pipe being built, in front of its insert mark.
    ZQ_Effect();
    ~ZQ_Effect() override;

    virtual void process() {}
    virtual void prepare() { ready = true; }
    virtual void clockChanged() {}
    virtual void reset() {}

    // The plane of `buffer` that this effect reads or writes in this block, or null without one.
    int32_t* samples(ZQ_Buffer* buffer) { return buffer ? buffer->plane(direction) : nullptr; }

    static ZQ_value m_before(ZQ_Effect* self, ZQ_value value);
    static ZQ_value m_mode(ZQ_Effect* self, ZQ_value value);
    static ZQ_value m_clock(ZQ_Effect* self, ZQ_value value);
    static ZQ_value m_on(ZQ_Effect* self, ZQ_value value);
    static ZQ_value m_delete(ZQ_Effect* self, ZQ_value value);

    static const ZQ_Option options[];
};
