/*
 * Holds a signal on one side of a level: one effect raises samples below it, the other lowers
 * samples above it. Both share the option handlers and the block loop, and differ only in the
 * comparison they pass to it.
 */
#include "ZQ/Effect/OneSidedLimiter.h"

#include <algorithm>

#include "ZQ/Effect/FirstOrderFilter.h"
#include "ZQ/Effect/Fixed.h"

const ZQ_Option ZQ_Effect_Gtzero::options[] = {
    ZQ_creator_row<ZQ_Effect_Gtzero>(),
    ZQ_option_row<&ZQ_OneSidedLimiter::m_i>("i", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_OneSidedLimiter::m_o>("o", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_OneSidedLimiter::m_l>("l"),
    ZQ_parent_row(ZQ_Effect::options),
};

const ZQ_Option ZQ_Effect_Ltzero::options[] = {
    ZQ_creator_row<ZQ_Effect_Ltzero>(),
    ZQ_option_row<&ZQ_OneSidedLimiter::m_i>("i", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_OneSidedLimiter::m_o>("o", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_OneSidedLimiter::m_l>("l"),
    ZQ_parent_row(ZQ_Effect::options),
};

// Taking the comparison as a type gives each effect its own loop. The two instantiations are in
// this file, where the template body is visible.
template <class Limit>
void ZQ_OneSidedLimiter::limitBlock(Limit limit) {
    int32_t* out = samples(output);
    const int32_t* in = samples(input);
    if (!out || !in) return;
    const int32_t n = std::min(input->currentLength(), output->currentLength());
    const int32_t l = level.load(std::memory_order_relaxed);
    // Each index depends only on itself, so running backwards gives the same result, even in
    // place; n = 0 starts at -1 and writes nothing.
    for (int32_t i = n - 1; i >= 0; --i) out[i] = limit(in[i], l);
}

// The level is a floor: at 1000, a sample of 250 becomes 1000 and 4000 stays.
void ZQ_Effect_Gtzero::process() {
    limitBlock([](int32_t x, int32_t l) { return std::max(x, l); });
}

// Here it is a ceiling: at 1000, 4000 becomes 1000 and 250 stays.
void ZQ_Effect_Ltzero::process() {
    limitBlock([](int32_t x, int32_t l) { return std::min(x, l); });
}

ZQ_value ZQ_OneSidedLimiter::m_i(ZQ_OneSidedLimiter* self, ZQ_value value) {
    return ZQ_buffer_option(self->input, value);
}

ZQ_value ZQ_OneSidedLimiter::m_o(ZQ_OneSidedLimiter* self, ZQ_value value) {
    return ZQ_buffer_option(self->output, value);
}

ZQ_value ZQ_OneSidedLimiter::m_l(ZQ_OneSidedLimiter* self, ZQ_value value) {
    int32_t level;
    // Stored unscaled, in sample units; a float loses its fraction, so -2.9 gives -2.
    if (ZQ_option_int(value, level)) self->level.store(level, std::memory_order_relaxed);
    return ZQ_value::ofInt(self->level.load(std::memory_order_relaxed));
}
