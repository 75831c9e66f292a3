// The built-in demonstration: a low rumble under a steady voice-band sound, the kind of mix a
// high-pass filter is for.
#pragma once

#include <vector>

namespace qorv::host {

struct DemoSignal {
    static constexpr int kRate = 48000;
    static constexpr int kSeconds = 3;
    static constexpr double kRumbleHz = 40.0;
    static constexpr double kRumbleAmplitude = 0.5;  // -6 dBFS
    // The voice: harmonics of a 200 Hz tone from 400 to 3200 Hz, inside the telephone band 300-3400 Hz.
    static constexpr double kVoiceFundamentalHz = 200.0;
    static constexpr int kFirstHarmonic = 2, kLastHarmonic = 16;

    std::vector<double> voiceFrequencies;  // the voice's partials, in Hz
    std::vector<float> samples;            // mono, kRate * kSeconds of them
};

DemoSignal makeDemoSignal();

}  // namespace qorv::host
