// Combines two signals sample by sample: add (saturating), sub (wrapping), mul and div (the second
// signal a factor with 24 fraction bits, both saturating). Honours the effect's mode.
#pragma once

#include <atomic>

#include "ZQ/Sound/Effect.h"

class ZQ_API ZQ_Effect_Oper : public ZQ_Effect {
public:
    ZQ_Ref<ZQ_Buffer> input1;  // cleared when the buffer is deleted
    ZQ_Ref<ZQ_Buffer> input2;
    ZQ_Ref<ZQ_Buffer> output;
    std::atomic<int32_t> operation{0};  // a ZQ_operation

    void process() override;

    static ZQ_value m_i1(ZQ_Effect_Oper* self, ZQ_value value);
    static ZQ_value m_i2(ZQ_Effect_Oper* self, ZQ_value value);
    static ZQ_value m_o(ZQ_Effect_Oper* self, ZQ_value value);
    static ZQ_value m_oper(ZQ_Effect_Oper* self, ZQ_value value);

    static const ZQ_Option options[];
};
