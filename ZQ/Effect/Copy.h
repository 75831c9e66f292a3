// Copies one buffer into another, optionally picking every m-th input sample or spreading the
// output, combined by the effect's mode.
#pragma once

#include "ZQ/Sound/Effect.h"

class ZQ_API ZQ_Effect_Copy : public ZQ_Effect {
public:
    ZQ_Ref<ZQ_Buffer> input;  // cleared when the buffer is deleted
    ZQ_Ref<ZQ_Buffer> output;
    int32_t inStride = 1;   // at least 1
    int32_t outStride = 1;  // at least 1

    void process() override;

    static ZQ_value m_i(ZQ_Effect_Copy* self, ZQ_value value);
    static ZQ_value m_o(ZQ_Effect_Copy* self, ZQ_value value);
    static ZQ_value m_is(ZQ_Effect_Copy* self, ZQ_value value);
    static ZQ_value m_os(ZQ_Effect_Copy* self, ZQ_value value);

    static const ZQ_Option options[];
};
