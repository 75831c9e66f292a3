/*
 * Works out one arithmetic result per sample from two input buffers and merges it into the output
 * as the effect's mode says. The operation and the mode are atomics that can change while sound
 * runs, so the block routine loads each once and keeps it for the whole block. Each option handler
 * passes its value to a shared helper and returns the answer.
 */
#include "ZQ/Effect/Oper.h"

#include <algorithm>

#include "ZQ/Effect/Arithmetic.h"
#include "ZQ/Effect/FirstOrderFilter.h"

const ZQ_Option ZQ_Effect_Oper::options[] = {
    ZQ_creator_row<ZQ_Effect_Oper>(),
    ZQ_option_row<&ZQ_Effect_Oper::m_i1>("i1", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Oper::m_i2>("i2", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Oper::m_o>("o", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Oper::m_oper>("oper"),
    ZQ_parent_row(ZQ_Effect::options),
};

void ZQ_Effect_Oper::process() {
    int32_t* out = samples(output);
    const int32_t* b = samples(input2);
    const int32_t* a = samples(input1);
    if (!out || !a || !b) return;
    // The first input sets the block; no buffer is read or written past its own length.
    const int32_t n = std::min({input1->currentLength(), input2->currentLength(), output->currentLength()});

    // Both choices are made outside the loop and reach it as compile-time constants, so no sample
    // pays for a branch.
    ZQ_with_operation(operation.load(std::memory_order_relaxed), [&](auto op) {
        ZQ_with_mode(mode.load(std::memory_order_relaxed), [&](auto m) {
            for (int32_t i = 0; i < n; ++i) {
                const int32_t r = ZQ_operate<decltype(op)::value, ZQ_TWO_SIGNALS>(a[i], b[i]);
                // The inputs at i are read before out[i] is written, so the output may also be an
                // input.
                out[i] = ZQ_combine<decltype(m)::value>(out[i], r);
            }
        });
    });
}

ZQ_value ZQ_Effect_Oper::m_i1(ZQ_Effect_Oper* self, ZQ_value value) {
    return ZQ_buffer_option(self->input1, value);
}

ZQ_value ZQ_Effect_Oper::m_i2(ZQ_Effect_Oper* self, ZQ_value value) {
    return ZQ_buffer_option(self->input2, value);
}

ZQ_value ZQ_Effect_Oper::m_o(ZQ_Effect_Oper* self, ZQ_value value) {
    return ZQ_buffer_option(self->output, value);
}

ZQ_value ZQ_Effect_Oper::m_oper(ZQ_Effect_Oper* self, ZQ_value value) {
    return ZQ_operation_option(self->operation, value);
}
