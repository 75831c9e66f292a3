/*
 * Applies one constant to each sample of an input buffer and merges the result into an output
 * buffer. Option handlers store the operation and the scaled constant in relaxed atomics, and
 * `process` loads each once per block, so a change takes effect at a block boundary.
 */
#include "ZQ/Effect/Koef.h"

#include <algorithm>
#include <cmath>

#include "ZQ/Effect/Arithmetic.h"
#include "ZQ/Effect/FirstOrderFilter.h"
#include "ZQ/Effect/Fixed.h"

const ZQ_Option ZQ_Effect_Koef::options[] = {
    ZQ_creator_row<ZQ_Effect_Koef>(),
    ZQ_option_row<&ZQ_Effect_Koef::m_i>("i", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Koef::m_o>("o", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Koef::m_oper>("oper"),
    ZQ_option_row<&ZQ_Effect_Koef::m_k>("k"),
    ZQ_parent_row(ZQ_Effect::options),
};

bool ZQ_Effect_Koef::constantFor(double v, int32_t& constant) {
    // With v = 63.5 this gives 2^30, a factor of 64 at 24 fraction bits; v = 1 gives 16909320,
    // about 1.008.
    const double scaled = std::trunc(v * (1.0 / 127) * 2147483648.0);
    // Tested before the cast, since converting an out-of-range double is undefined; the negated
    // form also turns NaN away.
    if (!(scaled >= -2147483648.0 && scaled <= 2147483647.0)) return false;
    constant = static_cast<int32_t>(scaled);
    return true;
}

void ZQ_Effect_Koef::process() {
    int32_t* out = samples(output);
    const int32_t* a = samples(input);
    if (!out || !a) return;
    const int32_t n = std::min(input->currentLength(), output->currentLength());
    const int32_t k = constant.load(std::memory_order_relaxed);

    // Operation and mode are settled outside the loop and reach it as compile-time values, so no
    // sample pays for the choice.
    ZQ_with_operation(operation.load(std::memory_order_relaxed), [&](auto op) {
        ZQ_with_mode(mode.load(std::memory_order_relaxed), [&](auto m) {
            for (int32_t i = 0; i < n; ++i) {
                const int32_t r = ZQ_operate<decltype(op)::value, ZQ_SIGNAL_AND_CONSTANT>(a[i], k);
                out[i] = ZQ_combine<decltype(m)::value>(out[i], r);
            }
        });
    });
}

ZQ_value ZQ_Effect_Koef::m_i(ZQ_Effect_Koef* self, ZQ_value value) {
    return ZQ_buffer_option(self->input, value);
}

ZQ_value ZQ_Effect_Koef::m_o(ZQ_Effect_Koef* self, ZQ_value value) {
    return ZQ_buffer_option(self->output, value);
}

ZQ_value ZQ_Effect_Koef::m_oper(ZQ_Effect_Koef* self, ZQ_value value) {
    return ZQ_operation_option(self->operation, value);
}

ZQ_value ZQ_Effect_Koef::m_k(ZQ_Effect_Koef* self, ZQ_value value) {
    double v;
    int32_t constant;
    if (ZQ_option_number(value, v)) {
        if (constantFor(v, constant))
            self->constant.store(constant, std::memory_order_relaxed);
        else
            ZQ_refuse_option(ZQ_ERROR_COMMAND_NOT_PARAM,
                             "takes a number from -127 to below 127, whose constant fits in 32 bits");
    }
    // Answers the stored fixed-point constant, not v: after 1 it is 16909320. A refused value
    // leaves the earlier constant to be answered.
    return ZQ_value::ofInt(self->constant.load(std::memory_order_relaxed));
}
