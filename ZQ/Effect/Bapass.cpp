#include "ZQ/Effect/Bapass.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ZQ/Effect/FirstOrderFilter.h"
#include "ZQ/Effect/Fixed.h"

const ZQ_Option ZQ_Effect_Bapass::options[] = {
    ZQ_creator_row<ZQ_Effect_Bapass>(),
    ZQ_option_row<&ZQ_Effect_Bapass::m_i>("i", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Bapass::m_o>("o", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Bapass::m_f>("f"),
    ZQ_option_row<&ZQ_Effect_Bapass::m_q>("q"),
    ZQ_parent_row(ZQ_Effect::options),
};

namespace {

constexpr char kUnstable[] =
    "makes the filter unstable: f and q need the same sign (a negative f with a negative q is the band "
    "of -f and -q)";
constexpr char kOutOfRange[] =
    "makes a band too high or too wide for 32-bit coefficients at this clock (it needs f below clock / "
    "(pi sqrt 2) and pi f (1/q - q) below the clock)";

}  // namespace

ZQ_Effect_Bapass::Band ZQ_Effect_Bapass::recompute() {
    // q 1 (or -1) makes both corner frequencies one and q 0 makes one of them 0: no band to compute.
    if (q == 0.0f || q == 1.0f || q == -1.0f || frequency == 0.0f) return Band::none;
    // The damping 1/q - q takes the sign of q, and the band's factor A that of f (1/q - q): with
    // opposite signs A is negative and the poles leave the unit circle, at every clock.
    if ((frequency < 0.0f) != (q < 0.0f)) return Band::unstable;
    if (clock == 0) return Band::none;
    const double f = frequency, qq = q, fs = clock;
    const double wa = 2 * 3.141592653589793 * f * qq;
    const double wb = 2 * 3.141592653589793 * f / qq;
    const double t1 = (wb - wa) / (wb * wa);
    const double t2 = 1 / (wb * wa);
    const double a = fs * t1 * 0.5;
    const double b = fs * t2 * fs;
    // A band so high or so wide that a factor reaches 2^31 has no 32-bit coefficients: wrapped, they
    // would make another filter, unstable from fs / pi on. Fitting coefficients keep A > 0 and
    // B > 1/2, which puts the poles inside the unit circle.
    const double k0 = std::trunc((2 * a + 1) / (a + b) * 1073741824.0);
    const double k1 = std::trunc(2 * a / (a + b) * 2147483648.0);
    const double k2 = std::trunc(a / (a + b) * 2147483648.0);
    const auto fits = [](double k) { return k >= 0.0 && k <= 2147483647.0; };
    if (!(a > 0 && fits(k0) && fits(k1) && fits(k2))) return Band::outOfRange;
    c0.store(static_cast<int32_t>(k0), std::memory_order_relaxed);
    c1.store(static_cast<int32_t>(k1), std::memory_order_relaxed);
    c2.store(static_cast<int32_t>(k2), std::memory_order_relaxed);
    return Band::computed;
}

void ZQ_Effect_Bapass::process() {
    int32_t* out = samples(output);
    const int32_t* in = samples(input);
    if (!out || !in) return;
    const int32_t n = std::min(input->currentLength(), output->currentLength());
    const int32_t k0 = c0.load(std::memory_order_relaxed);
    const int32_t k1 = c1.load(std::memory_order_relaxed);
    const int32_t k2 = c2.load(std::memory_order_relaxed);

    ZQ_with_mode(mode.load(std::memory_order_relaxed), [&](auto m) {
        int32_t px1 = x1, px2 = x2, py1 = y1, py2 = y2;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t x = in[i];
            // The second-order band-pass recurrence on this sample, every term a 32-bit word.
            uint32_t y = static_cast<uint32_t>(ZQ_mul_shift31(ZQ_wrap_sub(x, px2), k2));
            y -= static_cast<uint32_t>(py2);
            y += static_cast<uint32_t>(ZQ_mul_shift31(py2, k1));
            y += 2u * static_cast<uint32_t>(py1);
            y -= 2u * static_cast<uint32_t>(ZQ_mul_shift31(py1, k0));
            px2 = px1;
            px1 = x;
            py2 = py1;
            py1 = static_cast<int32_t>(y);
            out[i] = ZQ_combine<decltype(m)::value>(out[i], py1);
        }
        x1 = px1;
        x2 = px2;
        y1 = py1;
        y2 = py2;
    });
}

ZQ_value ZQ_Effect_Bapass::m_i(ZQ_Effect_Bapass* self, ZQ_value value) {
    return ZQ_buffer_option(self->input, value);
}

ZQ_value ZQ_Effect_Bapass::m_o(ZQ_Effect_Bapass* self, ZQ_value value) {
    return ZQ_buffer_option(self->output, value);
}

void ZQ_Effect_Bapass::clockChanged() {
    const Band band = recompute();
    if (band == Band::unstable || band == Band::outOfRange)
        ZQ_refuse_option(ZQ_ERROR_COMMAND_NOT_PARAM, band == Band::unstable ? kUnstable : kOutOfRange);
}

// Sets `field` to v and recomputes; a band that would be unstable or whose coefficients do not fit is
// refused, and the field goes back to what it was.
void ZQ_Effect_Bapass::retune(float& field, double v) {
    const float previous = field;
    field = static_cast<float>(v);
    const Band band = recompute();
    if (band != Band::unstable && band != Band::outOfRange) return;
    field = previous;
    ZQ_refuse_option(ZQ_ERROR_COMMAND_NOT_PARAM, band == Band::unstable ? kUnstable : kOutOfRange);
}

ZQ_value ZQ_Effect_Bapass::m_f(ZQ_Effect_Bapass* self, ZQ_value value) {
    double v;
    if (ZQ_option_number(value, v)) self->retune(self->frequency, v);
    return ZQ_value::ofFloat(self->frequency);
}

// Beyond 1 in size the damping turns negative for a positive f, so q is taken from -1 to 1 only.
ZQ_value ZQ_Effect_Bapass::m_q(ZQ_Effect_Bapass* self, ZQ_value value) {
    double v;
    if (ZQ_option_number(value, v) &&
        ZQ_option_within(v, -1.0, 1.0, "takes a q from -1 to 1; beyond, the filter is unstable"))
        self->retune(self->q, v);
    return ZQ_value::ofFloat(self->q);
}
