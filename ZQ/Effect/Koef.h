// Combines a signal with a constant: the operations of ZQ_Effect_Oper, with add wrapping and a zero
// operand counted as negative in div. `-k` v makes the factor v * 128 / 127, so v runs about
// -127 .. 127. Honours the effect's mode.
#pragma once

#include <atomic>

#include "ZQ/Sound/Effect.h"

class ZQ_API ZQ_Effect_Koef : public ZQ_Effect {
public:
    ZQ_Ref<ZQ_Buffer> input;  // cleared when the buffer is deleted
    ZQ_Ref<ZQ_Buffer> output;
    std::atomic<int32_t> operation{0};  // a ZQ_operation
    std::atomic<int32_t> constant{0};   // as a factor, 24 fraction bits

    // The constant for `-k` v: v * 2^31 / 127 truncated toward zero; false for a v whose constant
    // would not fit in 32 bits (below -127, or 127 and above), which `-k` refuses rather than wrap
    // it into the opposite sign.
    static bool constantFor(double v, int32_t& constant);

    void process() override;

    static ZQ_value m_i(ZQ_Effect_Koef* self, ZQ_value value);
    static ZQ_value m_o(ZQ_Effect_Koef* self, ZQ_value value);
    static ZQ_value m_oper(ZQ_Effect_Koef* self, ZQ_value value);
    static ZQ_value m_k(ZQ_Effect_Koef* self, ZQ_value value);

    static const ZQ_Option options[];
};
