/*
 * Changes pitch by recording the input in a ring and reading it back at two moving delays, one
 * window apart. Both variants run through the shared sweep, which records a sample, moves the
 * phase and asks the variant's lambda for the output; one variant also feeds back its own past
 * output from a second ring. Window and step are loaded once per block, and the phase and write
 * position are carried over to the next.
 */
#include "ZQ/Effect/Shift.h"

#include <algorithm>
#include <cmath>

#include "ZQ/Effect/FirstOrderFilter.h"
#include "ZQ/Effect/Fixed.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr uint32_t kMask = ZQ_ShiftBase::kRingMask;
constexpr int32_t kOne = ZQ_ShiftBase::kOne;

// The ring read `delay` (1/16384 sample, any sign) behind `writePos`, interpolated between its two
// neighbours in 64 bits.
inline int64_t interpolated(const int32_t* ring, uint32_t writePos, int64_t delay) {
    // A delay of 24576 gives i = 1 and f = 8192, halfway between the samples 1 and 2 behind the
    // write position.
    const int64_t i = delay / kOne, f = delay % kOne;
    const int64_t at = static_cast<int64_t>(writePos) + i;
    // The ring size divides 2^32, so the unsigned cast and the mask also wrap negative positions
    // correctly.
    const int64_t later = ring[static_cast<uint32_t>(at + 1) & kMask];
    const int64_t here = ring[static_cast<uint32_t>(at) & kMask];
    return (later * f + here * (kOne - f)) >> 14;
}

// The same for a delay within the ring's reach (0 or more), in 32 bits: each sample is scaled down by
// 2^14 first, so that the sum of the two weights (2^14) brings it back to full size.
inline int32_t interpolatedNarrow(const int32_t* ring, uint32_t writePos, int32_t delay) {
    // Scaled samples lie within 2^17 either way and the weights add up to 2^14, so the final sum
    // fits 32 bits.
    const uint32_t i = static_cast<uint32_t>(delay) >> 14, f = static_cast<uint32_t>(delay) & (kOne - 1);
    const uint32_t at = writePos + i;
    const uint32_t later = static_cast<uint32_t>(ring[(at + 1) & kMask] >> 14);
    const uint32_t here = static_cast<uint32_t>(ring[at & kMask] >> 14);
    return static_cast<int32_t>(later * f + here * (kOne - f));
}

// The squared-sine windows of the two taps, which add up to 1.
struct Windows {
    double first, second;
};
// The second angle is a quarter turn ahead, so its squared sine is the first one's squared cosine.
// Phase 0 gives weights 0 and 1, half a window 1/2 each. When the phase wraps, nearly full weight
// passes between the taps at the same delay of about one window.
inline Windows windowsAt(int32_t phase, int32_t window, double toAngle) {
    const double a = std::sin(phase * toAngle);
    const double b = std::sin((phase + window) * toAngle);
    return {a * a, b * b};
}

}  // namespace

// 44100 Hz gives 7707033, about 470 samples. The product needs 64 bits, and the lower bound of 1
// keeps later divisions by the window away from zero.
int32_t ZQ_ShiftBase::spanFor(int32_t clock) {
    const int64_t span = static_cast<int64_t>(clock) * kDefaultSpan / 48000;
    return static_cast<int32_t>(std::clamp<int64_t>(span, 1, kMaxSpan));
}

void ZQ_ShiftBase::clockChanged() { span.store(spanFor(clock), std::memory_order_relaxed); }

void ZQ_ShiftBase::reset() {
    std::fill(std::begin(inputRing), std::end(inputRing), 0);
    std::fill(std::begin(outputRing), std::end(outputRing), 0);
}

ZQ_ShiftBase::Block ZQ_ShiftBase::block() {
    const int32_t* in = samples(input);
    int32_t* out = samples(output);
    if (!in || !out) return {in, out, 0};
    return {in, out, std::min(input->currentLength(), output->currentLength())};
}

template <class Blend>
void ZQ_ShiftBase::sweep(int32_t window, int32_t by, Blend blend) {
    const auto [in, out, n] = block();
    if (n == 0) return;
    int32_t p = phase.load(std::memory_order_relaxed);
    uint32_t w = writePos;
    for (int32_t i = 0; i < n; ++i) {
        // Counting down puts older samples at higher positions; 0 is followed by 8191. The sample
        // must be in the ring before `blend` runs, because a delay of 0 reads it.
        w = (w - 1) & kMask;
        inputRing[w] = in[i];
        p = advance(p, by, window);
        out[i] = blend(w, p);
    }
    writePos = w;
    phase.store(p, std::memory_order_relaxed);
}

// Answers with the step in force, so a refused value shows the old one. Step 8192 halves the
// pitch, -16384 doubles it, 0 leaves it alone.
ZQ_value ZQ_ShiftBase::stepOption(ZQ_ShiftBase* self, const ZQ_value& value, bool allowFreeze) {
    int32_t s;
    if (value.given()) {
        if (!value.truncatedInt(s))
            ZQ_refuse_value("the step is a whole number of 1/16384 sample");
        else if (!allowFreeze && s == kOne)
            ZQ_refuse_value(
                "a step of 16384 stops the pitch, and the level compensation has no delay for it");
        else
            self->step.store(s, std::memory_order_relaxed);
    }
    return ZQ_value::ofInt(self->step.load(std::memory_order_relaxed));
}

// The range is not checked here; advance() folds the phase into the window at the next sample.
ZQ_value ZQ_ShiftBase::phaseOption(ZQ_ShiftBase* self, const ZQ_value& value) {
    int32_t p;
    if (value.given()) {
        if (value.truncatedInt(p))
            self->phase.store(p, std::memory_order_relaxed);
        else
            ZQ_refuse_value("the phase is a whole number of 1/16384 sample");
    }
    return ZQ_value::ofInt(self->phase.load(std::memory_order_relaxed));
}

const ZQ_Option ZQ_Effect_Shift::options[] = {
    ZQ_creator_row<ZQ_Effect_Shift>(),
    ZQ_option_row<&ZQ_Effect_Shift::m_i>("i", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Shift::m_o>("o", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Shift::m_s>("s"),
    ZQ_option_row<&ZQ_Effect_Shift::m_p>("p"),
    ZQ_parent_row(ZQ_Effect::options),
};

// For a window of 512 samples, step 8192 gives rate 1/2 and a delay of 1024 samples; step 0 gives
// one window.
int64_t ZQ_Effect_Shift::compensationDelay(int32_t window, int32_t step) {
    // The delay at which the other tap carried the same input: one window, stretched by the sweep.
    const double rate = 1.0 - static_cast<double>(step) / kOne;
    if (rate == 0.0) return 0;
    return static_cast<int64_t>(window / rate);  // at most 2^26 * 2^14, never beyond 64 bits
}

void ZQ_Effect_Shift::process() {
    const int32_t window = span.load(std::memory_order_relaxed);
    const int32_t by = step.load(std::memory_order_relaxed);
    const double toAngle = kPi / (2.0 * window);
    const int64_t compensation = compensationDelay(window, by);
    sweep(window, by, [&](uint32_t w, int32_t p) {
        const Windows s = windowsAt(p, window, toAngle);
        double m = static_cast<double>(interpolated(inputRing, w, p)) * s.first +
                   static_cast<double>(interpolated(inputRing, w, p + window)) * s.second;
        // The windows add up to 1, so the larger is 1/2 or more and both quotients are safe.
        const double larger = std::max(s.first, s.second), smaller = std::min(s.first, s.second);
        // The weights add up to 1, so h is 1 + g and a steady level passes unchanged. At phase 0,
        // g = 0 and h = 1 leave one tap alone; at the crossing g = 1 and h = 2.
        const double g = smaller / larger, h = 1 / larger;
        m = h * m - g * static_cast<double>(interpolated(outputRing, w, compensation));
        const int32_t result = ZQ_truncate_saturated(m);
        outputRing[w] = result;
        return result;
    });
}

ZQ_value ZQ_Effect_Shift::m_i(ZQ_Effect_Shift* self, ZQ_value value) {
    return ZQ_buffer_option(self->input, value);
}

ZQ_value ZQ_Effect_Shift::m_o(ZQ_Effect_Shift* self, ZQ_value value) {
    return ZQ_buffer_option(self->output, value);
}

ZQ_value ZQ_Effect_Shift::m_s(ZQ_Effect_Shift* self, ZQ_value value) {
    return stepOption(self, value, false);
}

ZQ_value ZQ_Effect_Shift::m_p(ZQ_Effect_Shift* self, ZQ_value value) { return phaseOption(self, value); }

const ZQ_Option ZQ_Effect_Nshift::options[] = {
    ZQ_creator_row<ZQ_Effect_Nshift>(),
    ZQ_option_row<&ZQ_Effect_Nshift::m_i>("i", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Nshift::m_o>("o", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Nshift::m_s>("s"),
    ZQ_option_row<&ZQ_Effect_Nshift::m_p>("p"),
    ZQ_parent_row(ZQ_Effect::options),
};

void ZQ_Effect_Nshift::process() {
    const int32_t window = span.load(std::memory_order_relaxed);
    const int32_t by = step.load(std::memory_order_relaxed);
    const double toAngle = kPi / (2.0 * window);
    sweep(window, by, [&](uint32_t w, int32_t p) {
        const Windows s = windowsAt(p, window, toAngle);
        const double m = interpolatedNarrow(inputRing, w, p) * s.first +
                         interpolatedNarrow(inputRing, w, p + window) * s.second;
        return ZQ_truncate_saturated(m);
    });
}

ZQ_value ZQ_Effect_Nshift::m_i(ZQ_Effect_Nshift* self, ZQ_value value) {
    return ZQ_buffer_option(self->input, value);
}

ZQ_value ZQ_Effect_Nshift::m_o(ZQ_Effect_Nshift* self, ZQ_value value) {
    return ZQ_buffer_option(self->output, value);
}

// A step of 16384 is allowed here because no compensation delay is needed: the taps rest on the
// same recorded samples until the phase wraps.
ZQ_value ZQ_Effect_Nshift::m_s(ZQ_Effect_Nshift* self, ZQ_value value) {
    return stepOption(self, value, true);
}

ZQ_value ZQ_Effect_Nshift::m_p(ZQ_Effect_Nshift* self, ZQ_value value) { return phaseOption(self, value); }
