#include "host/DemoSignal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qorv::host {

namespace {

// A vowel-like spectrum: partials near two formants (as in "ah", about 700 and 1200 Hz) are louder.
double voiceWeight(double frequency) {
    auto bump = [frequency](double centre, double width) {
        const double d = (frequency - centre) / width;
        return std::exp(-d * d);
    };
    return 0.2 + bump(700.0, 250.0) + 0.7 * bump(1200.0, 300.0);
}

}  // namespace

DemoSignal makeDemoSignal() {
    DemoSignal signal;
    const int count = DemoSignal::kRate * DemoSignal::kSeconds;
    std::vector<double> weights;
    double weightSum = 0.0;
    for (int k = DemoSignal::kFirstHarmonic; k <= DemoSignal::kLastHarmonic; ++k) {
        const double frequency = k * DemoSignal::kVoiceFundamentalHz;
        signal.voiceFrequencies.push_back(frequency);
        weights.push_back(voiceWeight(frequency));
        weightSum += weights.back();
    }
    // The voice's peaks stay below 0.4, so with the rumble the mix stays below 0.9.
    const double voiceScale = 0.4 / weightSum;
    // Ramps of 20 ms at both ends keep the files free of clicks; the levels are measured between them.
    const int ramp = DemoSignal::kRate / 50;

    signal.samples.resize(count);
    const double step = 2.0 * std::numbers::pi / DemoSignal::kRate;
    for (int i = 0; i < count; ++i) {
        double value = DemoSignal::kRumbleAmplitude * std::sin(step * DemoSignal::kRumbleHz * i);
        for (size_t p = 0; p < weights.size(); ++p)
            value += voiceScale * weights[p] * std::sin(step * signal.voiceFrequencies[p] * i + 0.7 * p);
        const double envelope = std::min({1.0, double(i) / ramp, double(count - 1 - i) / ramp});
        signal.samples[i] = static_cast<float>(value * envelope);
    }
    return signal;
}

}  // namespace qorv::host
