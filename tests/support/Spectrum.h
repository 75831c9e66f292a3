// Measurements for claims about sound: the level of one spectral line, of a stretch, of a band of
// noise, and how fast a decay falls. Samples are in full-scale units (1.0 is full scale).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace zq_test {

// A measured figure as a test records it: two decimals.
inline std::string figure(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

inline double decibels(double ratio) { return 20 * std::log10(std::max(ratio, 1e-30)); }

// The amplitude of the sinusoid at `frequency` in samples [from, to), under a Blackman-Harris window:
// its side lobes (92 dB down) keep a line apart from its neighbours once the stretch holds a few
// hundred of their periods, so lines 46.875 Hz apart are measured apart from a second's stretch.
inline double lineAmplitude(const std::vector<double>& s, double rate, double frequency, std::size_t from,
                            std::size_t to) {
    double re = 0, im = 0, weights = 0;
    const std::size_t n = to - from;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = 2 * M_PI * static_cast<double>(i) / static_cast<double>(n - 1);
        const double w =
            0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        const double phase = 2 * M_PI * frequency * static_cast<double>(from + i) / rate;
        re += w * s[from + i] * std::cos(phase);
        im += w * s[from + i] * std::sin(phase);
        weights += w;
    }
    return 2 * std::hypot(re, im) / weights;
}

// A line's level as the mean square level of its sinusoid (its amplitude over the square root of 2).
inline double lineLevel(const std::vector<double>& s, double rate, double frequency, std::size_t from,
                        std::size_t to) {
    return decibels(lineAmplitude(s, rate, frequency, from, to) / std::sqrt(2.0));
}

inline double rmsLevel(const std::vector<double>& s, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += s[i] * s[i];
    return decibels(std::sqrt(sum / static_cast<double>(to - from)));
}

// The mean power of noise between two frequencies, as the mean square of lines measured at `count`
// frequencies spread over the band, in dB: two signals' figures differ by what lies between them.
inline double bandLevel(const std::vector<double>& s, double rate, double low, double high, std::size_t from,
                        std::size_t to, int count = 200) {
    double sum = 0;
    for (int k = 0; k < count; ++k) {
        const double a = lineAmplitude(s, rate, low + (high - low) * (k + 0.5) / count, from, to);
        sum += a * a;
    }
    return 10 * std::log10(sum / count);
}

// How long the energy still to come (the backward integral of the squared response) takes to fall
// from 5 dB below its start to 5 + `span` dB below, scaled to 60 dB: the reverberation time read from
// the first `span` dB of the decay.
inline double reverberationTime(const std::vector<double>& response, double rate, double span) {
    std::vector<double> remaining(response.size() + 1, 0.0);
    for (std::size_t i = response.size(); i-- > 0;)
        remaining[i] = remaining[i + 1] + response[i] * response[i];
    double start = -1, end = -1;
    for (std::size_t i = 0; i < response.size() && end < 0; ++i) {
        const double level = 10 * std::log10(std::max(remaining[i] / remaining[0], 1e-300));
        if (start < 0 && level <= -5) start = static_cast<double>(i) / rate;
        if (level <= -5 - span) end = static_cast<double>(i) / rate;
    }
    return start < 0 || end < 0 ? -1 : (end - start) * 60 / span;
}

}  // namespace zq_test
