/*
 * Tracks the level of a signal sample by sample and can also write out its absolute value. A new
 * frequency or clock goes through retune, which turns both frequencies into fixed-point factors
 * held in atomics. process picks the variant of detect that fits the buffers present; detect loads
 * the factors once per block and carries the envelope from one block to the next.
 */
#include "ZQ/Effect/Ampdet.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ZQ/Effect/FirstOrderFilter.h"
#include "ZQ/Effect/Fixed.h"

const ZQ_Option ZQ_Effect_Ampdet::options[] = {
    ZQ_creator_row<ZQ_Effect_Ampdet>(),
    ZQ_option_row<&ZQ_Effect_Ampdet::m_i>("i", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Ampdet::m_o>("o", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Ampdet::m_a>("a", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Ampdet::m_f1>("f1"),
    ZQ_option_row<&ZQ_Effect_Ampdet::m_f2>("f2"),
    ZQ_parent_row(ZQ_Effect::options),
};

namespace {

// Below 0 Hz and above -clock / (2 pi) the factor is negative: the envelope would move away from the
// signal and run off without end.
constexpr char kRunsAway[] =
    "makes the envelope run away at this clock: a frequency below 0 must lie below -clock / (2 pi)";

}  // namespace

ZQ_Effect_Ampdet::Factor ZQ_Effect_Ampdet::factorFor(float frequency, int32_t clock, int32_t& factor) {
    // Without a clock any frequency is accepted and merely stored; its factor is computed when
    // clockChanged runs with a clock set.
    if (clock == 0) return Factor::none;
    // The formula would give 0 here, which freezes the envelope; the largest factor, just under 1,
    // makes it follow at once instead.
    if (frequency == 0.0f) {
        factor = 2147483647;
        return Factor::computed;
    }
    // 2 pi * 2^30 and pi: the factor has 31 fraction bits. Frequencies whose factor would pass the
    // 32-bit range are held at its ends.
    const double f = frequency;
    // 10 Hz at a clock of 48000 gives 2807374, about 0.0013 of 2^31. Below -clock / (2 pi) both
    // numerator and denominator are negative, so the quotient exceeds 1 and is held at 2147483647,
    // the same as for 0 Hz.
    const int32_t computed =
        ZQ_truncate_saturated(6746518852.261009 * f / (3.141592653589793 * f + 0.5 * clock));
    if (computed < 0) return Factor::runsAway;
    factor = computed;
    return Factor::computed;
}

bool ZQ_Effect_Ampdet::retune() {
    int32_t rise = 0, fall = 0;
    const Factor attackFactor = factorFor(attackFrequency, clock, rise);
    const Factor releaseFactor = factorFor(releaseFrequency, clock, fall);
    if (attackFactor == Factor::runsAway || releaseFactor == Factor::runsAway) return false;
    // These are two separate stores, so a block that loads between them runs with the new attack
    // and the old release.
    if (attackFactor == Factor::computed) attack.store(rise, std::memory_order_relaxed);
    if (releaseFactor == Factor::computed) release.store(fall, std::memory_order_relaxed);
    return true;
}

void ZQ_Effect_Ampdet::clockChanged() {
    // The frequencies stay as set even when refused, so a later clock that suits them brings the
    // factors up to date.
    if (!retune()) ZQ_refuse_value(kRunsAway);
}

template <bool Rectify, bool Follow, int32_t Mode>
void ZQ_Effect_Ampdet::detect(const int32_t* in, int32_t* rect, int32_t* out, int32_t n) {
    const int32_t rise = attack.load(std::memory_order_relaxed);
    const int32_t fall = release.load(std::memory_order_relaxed);
    int32_t env = envelope;
    for (int32_t i = 0; i < n; ++i) {
        // |x| as an unsigned magnitude: -2^31 gives 2^31, the largest.
        const uint32_t x = static_cast<uint32_t>(in[i]);
        // Taken before either write below, so the input buffer may also serve as an output.
        const uint32_t a = in[i] < 0 ? 0u - x : x;
        if constexpr (Rectify) rect[i] = static_cast<int32_t>(a);
        if constexpr (Follow) {
            // With the envelope at 1000, a magnitude of 3000 and a rise of 2^30 (one half), the
            // new envelope is 2000.
            const int32_t factor = a < static_cast<uint32_t>(env) ? fall : rise;
            env = ZQ_wrap_add(env, ZQ_mul_shift31(ZQ_wrap_sub(static_cast<int32_t>(a), env), factor));
            // The mode affects only what lands in the buffer; env itself never takes in the old
            // contents of out.
            out[i] = ZQ_combine<Mode>(out[i], env);
        }
    }
    if constexpr (Follow) envelope = env;
}

void ZQ_Effect_Ampdet::process() {
    int32_t* rect = samples(rectified);
    int32_t* out = samples(output);
    const int32_t* in = samples(input);
    if (!in || (!rect && !out)) return;
    // The shortest buffer present sets the block length, which keeps each index in range.
    int32_t n = input->currentLength();
    if (rect) n = std::min(n, rectified->currentLength());
    if (out) n = std::min(n, output->currentLength());

    // With no output the envelope stands still, and the mode passed here has no effect.
    if (!out) return detect<true, false, ZQ_MODE_SET>(in, rect, out, n);
    ZQ_with_mode(mode.load(std::memory_order_relaxed), [&](auto m) {
        if (rect)
            detect<true, true, decltype(m)::value>(in, rect, out, n);
        else
            detect<false, true, decltype(m)::value>(in, rect, out, n);
    });
}

ZQ_value ZQ_Effect_Ampdet::m_i(ZQ_Effect_Ampdet* self, ZQ_value value) {
    return ZQ_buffer_option(self->input, value);
}

ZQ_value ZQ_Effect_Ampdet::m_o(ZQ_Effect_Ampdet* self, ZQ_value value) {
    return ZQ_buffer_option(self->output, value);
}

ZQ_value ZQ_Effect_Ampdet::m_a(ZQ_Effect_Ampdet* self, ZQ_value value) {
    return ZQ_buffer_option(self->rectified, value);
}

// Sets `field` to v and recomputes the factors; one that would run away is refused, and the field
// goes back to what it was.
void ZQ_Effect_Ampdet::setFrequency(float& field, double v) {
    const float previous = field;
    // Stored before the check because retune reads the member fields.
    field = static_cast<float>(v);
    if (retune()) return;
    field = previous;
    ZQ_refuse_value(kRunsAway);
}

ZQ_value ZQ_Effect_Ampdet::m_f1(ZQ_Effect_Ampdet* self, ZQ_value value) {
    double v;
    if (ZQ_option_number(value, v)) self->setFrequency(self->attackFrequency, v);
    // Read after the attempt, so a refused frequency answers with the previous one.
    return ZQ_value::ofFloat(self->attackFrequency);
}

ZQ_value ZQ_Effect_Ampdet::m_f2(ZQ_Effect_Ampdet* self, ZQ_value value) {
    double v;
    if (ZQ_option_number(value, v)) self->setFrequency(self->releaseFrequency, v);
    return ZQ_value::ofFloat(self->releaseFrequency);
}
