// One-sided limiters: ZQ_Effect_Gtzero keeps each sample at or above `level`, ZQ_Effect_Ltzero at or
// below it; with `level` 0 they pass one half of the signal. Both always write their result ("set").
#pragma once

#include <atomic>

#include "ZQ/Sound/Effect.h"

class ZQ_API ZQ_OneSidedLimiter : public ZQ_Effect {
public:
    ZQ_Ref<ZQ_Buffer> input;  // cleared when the buffer is deleted
    ZQ_Ref<ZQ_Buffer> output;
    std::atomic<int32_t> level{0};  // a sample

    static ZQ_value m_i(ZQ_OneSidedLimiter* self, ZQ_value value);
    static ZQ_value m_o(ZQ_OneSidedLimiter* self, ZQ_value value);
    static ZQ_value m_l(ZQ_OneSidedLimiter* self, ZQ_value value);

protected:
    // Runs `limit(sample, level)` over the block from the last sample to the first.
    template <class Limit>
    void limitBlock(Limit limit);
};

class ZQ_API ZQ_Effect_Gtzero : public ZQ_OneSidedLimiter {
public:
    void process() override;

    static const ZQ_Option options[];
};

class ZQ_API ZQ_Effect_Ltzero : public ZQ_OneSidedLimiter {
public:
    void process() override;

    static const ZQ_Option options[];
};
