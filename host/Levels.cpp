/*
 * Measures single frequencies with a two-value recurrence instead of a full transform, and joins
 * several into one level by adding their squares.
 */
#include "host/Levels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace qorv::host {

double toneAmplitude(const float* samples, size_t count, double frequency, double rate) {
    if (count == 0) return 0.0;
    const double w = 2.0 * std::numbers::pi * frequency / rate;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double s0 = samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The squared magnitude follows from the last two states alone. Rounding can leave it just
    // below zero when the tone is absent, hence the max before the root.
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // A sinusoid of amplitude A gives |X| = A * count / 2.
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(count);
}

double tonesAmplitude(const float* samples, size_t count, const std::vector<double>& frequencies,
                      double rate) {
    double power = 0.0;
    for (double frequency : frequencies) {
        const double a = toneAmplitude(samples, count, frequency, rate);
        power += a * a;
    }
    // Powers add, not amplitudes: 0.3 and 0.4 give 0.5.
    return std::sqrt(power);
}

double toDbfs(double amplitude) {
    return amplitude > 0.0 ? 20.0 * std::log10(amplitude) : -std::numeric_limits<double>::infinity();
}

}  // namespace qorv::host
