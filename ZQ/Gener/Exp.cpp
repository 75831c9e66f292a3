/*
 * Computes each envelope sample directly from the count of samples since the last reset, which is
 * carried from block to block so that the curve continues without a seam. The options may change
 * hold and decay at any time; a block reads each of them once, so a change is heard from the next
 * block on.
 */
#include "ZQ/Gener/Exp.h"

#include <cmath>

#include "ZQ/Effect/FirstOrderFilter.h"
#include "ZQ/Effect/Fixed.h"

const ZQ_Option ZQ_Gener_Exp::options[] = {
    ZQ_creator_row<ZQ_Gener_Exp>(),
    ZQ_option_row<&ZQ_Gener_Exp::m_beg>("beg"),
    ZQ_option_row<&ZQ_Gener_Exp::m_time>("time"),
    ZQ_option_row<&ZQ_Gener_Exp::m_o>("o", ZQ_Buffer::options),
    ZQ_parent_row(ZQ_Gener::options),
};

void ZQ_Gener_Exp::process() {
    int32_t* out = samples(output);
    if (!out) return;
    const int32_t n = output->currentLength();
    const double h = hold.load(std::memory_order_relaxed);
    const double d = decay.load(std::memory_order_relaxed);
    const int32_t fs = clock;
    int32_t k = elapsed;
    for (int32_t i = 0; i < n; ++i) {
        // Without a clock no time can be told, and the envelope stays at its start.
        const double t = fs != 0 ? static_cast<double>(k) / fs : 0.0;
        // Both branches give a value in 0 .. 1, so the conversion below always fits.
        const double v = t <= h ? 1.0 : d > 0 ? std::exp(-(t - h) / d) : 0.0;
        // With a clock of 48000, hold 0.5 and decay 1, sample 72000 is at 1.5 s, so v is exp(-1)
        // and the output about 12.34 million.
        out[i] = static_cast<int32_t>(v * kLevel);
        // Stopping at the limit keeps the time from overflowing into negative values, which would
        // restart the hold.
        k += k < INT32_MAX ? 1 : 0;
    }
    elapsed = k;
}

ZQ_value ZQ_Gener_Exp::m_beg(ZQ_Gener_Exp* self, ZQ_value value) {
    double v;
    if (ZQ_option_number(value, v)) self->hold.store(static_cast<float>(v), std::memory_order_relaxed);
    return ZQ_value::ofFloat(self->hold.load(std::memory_order_relaxed));
}

ZQ_value ZQ_Gener_Exp::m_time(ZQ_Gener_Exp* self, ZQ_value value) {
    double v;
    if (ZQ_option_number(value, v)) self->decay.store(static_cast<float>(v), std::memory_order_relaxed);
    return ZQ_value::ofFloat(self->decay.load(std::memory_order_relaxed));
}

ZQ_value ZQ_Gener_Exp::m_o(ZQ_Gener_Exp* self, ZQ_value value) {
    return ZQ_buffer_option(self->output, value);
}
