/*
 * Turns a cutoff and a sample rate into the fixed-point coefficient, and hands the filters their
 * planes and sample count. A new cutoff and a clock change both end in recompute(), which stores
 * the coefficient atomically for process() to load. The buffer option helper also serves effects
 * that are not filters.
 */
#include "ZQ/Effect/FirstOrderFilter.h"

#include <algorithm>
#include <cmath>

bool ZQ_FirstOrderFilter::coefficientFor(int32_t frequency, int32_t clock, uint32_t& coefficient) {
    if (frequency == 0 || clock == 0) return false;
    // alpha = 2 pi f / (2 pi f + fs) as a fraction of 2^32; the constants are 2 pi * 2^31 and pi.
    const double f = frequency, fs = clock;
    // At f = 1000 and fs = 48000 this is 6283.2 / 54283.2, about 0.1157 of 2^32.
    const double q = (13493037704.522018 * f) / (3.141592653589793 * f + 0.5 * fs);
    if (!std::isfinite(q)) return false;
    // Truncate toward zero and keep the low 32 bits (negative cutoffs wrap).
    const double truncated = std::fmod(std::trunc(q), 4294967296.0);
    // The step through int64_t is needed: converting a negative double straight to uint32_t is
    // undefined, while int64_t to uint32_t wraps.
    coefficient = static_cast<uint32_t>(static_cast<int64_t>(truncated));
    return true;
}

void ZQ_FirstOrderFilter::recompute() {
    uint32_t k;
    if (coefficientFor(frequency.load(std::memory_order_relaxed), clock, k))
        coefficient.store(k, std::memory_order_relaxed);
}

void ZQ_FirstOrderFilter::clockChanged() { recompute(); }

ZQ_FirstOrderFilter::Block ZQ_FirstOrderFilter::block() {
    int32_t* out = samples(output);
    const int32_t* in = samples(input);
    if (!out || !in) return {out, in, 0};
    // The shorter buffer sets the count, so a length mismatch leaves the tail of the longer one
    // untouched.
    return {out, in, std::min(input->currentLength(), output->currentLength())};
}

ZQ_value ZQ_buffer_option(ZQ_Ref<ZQ_Buffer>& reference, const ZQ_value& value) {
    // A null object clears the reference. The cast checks nothing itself; the option rows name
    // ZQ_Buffer::options so that the interpreter can check outside commands.
    if (value.kind == ZQ_KIND_OBJECT) reference = static_cast<ZQ_Buffer*>(value.asObject());
    return ZQ_value::ofObject(reference);
}

ZQ_value ZQ_FirstOrderFilter::m_i(ZQ_FirstOrderFilter* self, ZQ_value value) {
    return ZQ_buffer_option(self->input, value);
}

ZQ_value ZQ_FirstOrderFilter::m_o(ZQ_FirstOrderFilter* self, ZQ_value value) {
    return ZQ_buffer_option(self->output, value);
}

ZQ_value ZQ_FirstOrderFilter::m_f(ZQ_FirstOrderFilter* self, ZQ_value value) {
    int32_t frequency;
    // A float is accepted too: 440.9 sets 440. An empty value fails here and so just reads the
    // cutoff.
    if (value.truncatedInt(frequency)) {
        self->frequency.store(frequency, std::memory_order_relaxed);
        self->recompute();
    }
    return ZQ_value::ofInt(self->frequency.load(std::memory_order_relaxed));
}
