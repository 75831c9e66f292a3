#include "ZQ/Effect/Dist.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ZQ/Effect/FirstOrderFilter.h"
#include "ZQ/Effect/Fixed.h"

const ZQ_Option ZQ_Effect_Dist::options[] = {
    ZQ_creator_row<ZQ_Effect_Dist>(),
    ZQ_option_row<&ZQ_Effect_Dist::m_i>("i", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Dist::m_o>("o", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Dist::m_d>("d"),
    ZQ_option_row<&ZQ_Effect_Dist::m_s>("s"),
    ZQ_option_row<&ZQ_Effect_Dist::m_k>("k"),
    ZQ_option_row<&ZQ_Effect_Dist::m_l>("l"),
    ZQ_parent_row(ZQ_Effect::options),
};

void ZQ_Effect_Dist::recomputeKnee() {
    const int32_t d = drive.load(std::memory_order_relaxed);
    const int32_t e = ZQ_truncate_saturated(d * (1.0 - softness));
    threshold.store(e, std::memory_order_relaxed);
    knee.store(static_cast<int32_t>((static_cast<int64_t>(d) - e) / 2), std::memory_order_relaxed);
}

void ZQ_Effect_Dist::recomputeBiasRate() {
    if (clock == 0) return;
    // Normalised to 48 kHz, so a speed means the same at every rate; rates past 1 at 48 kHz hold
    // the bias's step below one full step.
    biasRate.store(ZQ_truncate_saturated(speed * 48000.0 / clock * 2147483647.0), std::memory_order_relaxed);
}

template <bool Asymmetric>
void ZQ_Effect_Dist::clip(const int32_t* in, int32_t* out, int32_t n) {
    const int32_t e = threshold.load(std::memory_order_relaxed);
    const int32_t h = knee.load(std::memory_order_relaxed);
    const int32_t k = biasRate.load(std::memory_order_relaxed);
    const int32_t lowestFloor = ZQ_wrap_sub(ZQ_wrap_sub(0, e), h);  // -E - H
    const int32_t negativeThreshold = ZQ_wrap_sub(0, e);
    // The knee's width above and below the clip.
    const uint32_t q = 4u * static_cast<uint32_t>(h);
    const int32_t above = static_cast<int32_t>(q) >> (kneeShift & 31);
    int32_t below = ZQ_wrap_sub(static_cast<int32_t>(q), above);
    if (Asymmetric) below >>= 3;

    int32_t z = bias;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t v = ZQ_wrap_sub(in[i] >> 1, z) >> 1;
        // Asymmetric clipping lets the bias lift the lower bound toward the threshold.
        const int32_t lower = Asymmetric ? std::max(lowestFloor, std::min(z, e)) : negativeThreshold;
        const int32_t c = std::max(lower, std::min(v, e));
        const int32_t excess = ZQ_wrap_sub(v, c);
        // The excess squeezed into the knee: D e / (D + |e|), in 64 bits so that no setting can
        // overflow the sum; a zero divisor gives 0 without dividing by it.
        const int64_t width = excess > 0 ? above : below;
        const int64_t divisor = width + (excess < 0 ? -static_cast<int64_t>(excess) : excess);
        const int64_t product = divisor == 0 ? 0 : width * excess;
        const int64_t squeezed = product / (divisor == 0 ? 1 : divisor);
        const int32_t y = ZQ_wrap_add(c, static_cast<int32_t>(squeezed));
        z = ZQ_wrap_add(z, static_cast<int32_t>((static_cast<int64_t>(k) * ZQ_wrap_sub(v, y)) >> 32));
        out[i] = static_cast<int32_t>(4u * static_cast<uint32_t>(y));
    }
    bias = z;
}

void ZQ_Effect_Dist::process() {
    int32_t* out = samples(output);
    const int32_t* in = samples(input);
    if (!out || !in) return;
    const int32_t n = std::min(input->currentLength(), output->currentLength());
    if (flags.load(std::memory_order_relaxed) & 1)
        clip<true>(in, out, n);
    else
        clip<false>(in, out, n);
}

ZQ_value ZQ_Effect_Dist::m_i(ZQ_Effect_Dist* self, ZQ_value value) {
    return ZQ_buffer_option(self->input, value);
}

ZQ_value ZQ_Effect_Dist::m_o(ZQ_Effect_Dist* self, ZQ_value value) {
    return ZQ_buffer_option(self->output, value);
}

namespace {

// Whether drive d and softness s give a threshold, and a knee four times over, that fit 32 bits: the
// knee's widths are then exact, whatever the signs of d and s.
bool kneeFits(int32_t d, double s) {
    const double e = std::trunc(d * (1.0 - s));
    if (!(e >= -2147483648.0 && e <= 2147483647.0)) return false;
    const double fourKnees = 4 * std::trunc((d - e) / 2);
    return fourKnees >= -2147483648.0 && fourKnees <= 2147483647.0;
}

constexpr char kKneeOverflows[] = "would make the knee (drive times softness) overflow 32 bits";

}  // namespace

// A drive beyond 1 in size would let the output, four times the clipped sample, pass 32 bits.
ZQ_value ZQ_Effect_Dist::m_d(ZQ_Effect_Dist* self, ZQ_value value) {
    double v;
    if (ZQ_option_number(value, v) &&
        ZQ_option_within(v, -1.0, 1.0, "takes a drive from -1 to 1; more would overflow the clipper")) {
        const int32_t d = static_cast<int32_t>(v * 536870912.0);
        if (kneeFits(d, self->softness)) {
            self->drive.store(d, std::memory_order_relaxed);
            self->recomputeKnee();
        } else {
            ZQ_refuse_value(kKneeOverflows);
        }
    }
    return ZQ_value::ofFloat(static_cast<float>(self->drive.load(std::memory_order_relaxed) / 1073741824.0));
}

// Softness is the share of the drive given to the knee.
ZQ_value ZQ_Effect_Dist::m_s(ZQ_Effect_Dist* self, ZQ_value value) {
    double v;
    if (ZQ_option_number(value, v)) {
        if (kneeFits(self->drive.load(std::memory_order_relaxed), v)) {
            self->softness = v;
            self->recomputeKnee();
        } else {
            ZQ_refuse_value(kKneeOverflows);
        }
    }
    return ZQ_value::ofFloat(static_cast<float>(self->softness));
}

// A negative speed moves the bias toward the clipped part instead of away from it.
ZQ_value ZQ_Effect_Dist::m_k(ZQ_Effect_Dist* self, ZQ_value value) {
    double v;
    if (ZQ_option_number(value, v)) {
        self->speed = static_cast<float>(v);
        self->recomputeBiasRate();
    }
    return ZQ_value::ofFloat(self->speed);
}

ZQ_value ZQ_Effect_Dist::m_l(ZQ_Effect_Dist* self, ZQ_value value) {
    int32_t flags;
    if (ZQ_option_int(value, flags)) self->flags.store(flags, std::memory_order_relaxed);
    return ZQ_value::ofInt(self->flags.load(std::memory_order_relaxed));
}
