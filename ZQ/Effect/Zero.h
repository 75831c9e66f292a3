// Clears a buffer every block.
#pragma once

#include "ZQ/Sound/Effect.h"

class ZQ_API ZQ_Effect_Zero : public ZQ_Effect {
public:
    ZQ_Ref<ZQ_Buffer> output;  // cleared when the buffer is deleted

    void process() override;

    static ZQ_value m_o(ZQ_Effect_Zero* self, ZQ_value value);

    static const ZQ_Option options[];
};
