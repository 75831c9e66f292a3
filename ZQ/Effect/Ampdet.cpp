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

bool ZQ_Effect_Ampdet::factorFor(float frequency, int32_t clock, int32_t& factor) {
    if (clock == 0) return false;
    if (frequency == 0.0f) {
        factor = 2147483647;
        return true;
    }
    // 2 pi * 2^30 and pi: the factor has 31 fraction bits. Frequencies whose factor would pass the
    // 32-bit range are held at its ends.
    const double f = frequency;
    factor = ZQ_truncate_saturated(6746518852.261009 * f / (3.141592653589793 * f + 0.5 * clock));
    return true;
}

void ZQ_Effect_Ampdet::clockChanged() {
    int32_t factor;
    if (factorFor(attackFrequency, clock, factor)) attack.store(factor, std::memory_order_relaxed);
    if (factorFor(releaseFrequency, clock, factor)) release.store(factor, std::memory_order_relaxed);
}

template <bool Rectify, bool Follow, int32_t Mode>
void ZQ_Effect_Ampdet::detect(const int32_t* in, int32_t* rect, int32_t* out, int32_t n) {
    const int32_t rise = attack.load(std::memory_order_relaxed);
    const int32_t fall = release.load(std::memory_order_relaxed);
    int32_t env = envelope;
    for (int32_t i = 0; i < n; ++i) {
        // |x| as an unsigned magnitude: -2^31 gives 2^31, the largest.
        const uint32_t x = static_cast<uint32_t>(in[i]);
        const uint32_t a = in[i] < 0 ? 0u - x : x;
        if constexpr (Rectify) rect[i] = static_cast<int32_t>(a);
        if constexpr (Follow) {
            const int32_t factor = a < static_cast<uint32_t>(env) ? fall : rise;
            env = ZQ_wrap_add(env, ZQ_mul_shift31(ZQ_wrap_sub(static_cast<int32_t>(a), env), factor));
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
    int32_t n = input->currentLength();
    if (rect) n = std::min(n, rectified->currentLength());
    if (out) n = std::min(n, output->currentLength());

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

// A negative frequency gives a negative factor, which drives the envelope away from the signal.
constexpr char kNegativeFrequency[] = "takes a frequency from 0 up; below 0 the envelope runs away";

ZQ_value ZQ_Effect_Ampdet::m_f1(ZQ_Effect_Ampdet* self, ZQ_value value) {
    double v;
    if (ZQ_option_number(value, v) && ZQ_option_within(v, 0.0, FLT_MAX, kNegativeFrequency)) {
        self->attackFrequency = static_cast<float>(v);
        self->clockChanged();
    }
    return ZQ_value::ofFloat(self->attackFrequency);
}

ZQ_value ZQ_Effect_Ampdet::m_f2(ZQ_Effect_Ampdet* self, ZQ_value value) {
    double v;
    if (ZQ_option_number(value, v) && ZQ_option_within(v, 0.0, FLT_MAX, kNegativeFrequency)) {
        self->releaseFrequency = static_cast<float>(v);
        self->clockChanged();
    }
    return ZQ_value::ofFloat(self->releaseFrequency);
}
