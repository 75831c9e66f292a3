// Offline rendering: a sound file through one instance of the effect into a stereo WAV file.
#pragma once

#include <sndfile.h>

#include <filesystem>
#include <string>

#include "host/Arguments.h"
#include "host/KnobScale.h"

namespace qorv::host {

class Plugin;

// The host's block: the file goes through the effect this many frames at a time.
inline constexpr int32_t kHostBlock = 1024;

// The input rates a render takes. The filter's coefficient for the knob's lowest cutoff, 20 Hz, is
// about 2^32 * 2 pi 20 / rate: at 768 kHz, the highest rate that sound files and interfaces use, it is
// still 700 000 steps, fine enough for the cutoff's 1 Hz steps; rates beyond the int the effect keeps
// (and the float the host passes it) would leave it meaningless or undefined. Below 1 kHz nearly all
// the knob's travel lies above half the rate.
inline constexpr int kLowestRate = 1000, kHighestRate = 768000;

// What a render did, as the effect reports its settings back.
struct RenderReport {
    int rate = 0;
    int inputChannels = 0;
    sf_count_t frames = 0;
    float knobUnits = 0.0f;  // the cutoff knob the effect ran with
    bool on = true;
    sf_count_t promisedFrames = 0;  // what the input's header announced; more than `frames` if cut short
};

// Gives the effect its rate and `settings`, so that they hold from the first sample on.
void prepareEffect(Plugin& plugin, int rate, const EffectSettings& settings);

// Reads `input`, mixes it down to one channel, filters it and writes the stereo result to `output`
// in the input's sample width. Refuses a rate outside kLowestRate..kHighestRate. On failure `output`
// is left as it was.
bool renderFile(const std::filesystem::path& input, const std::filesystem::path& output,
                const EffectSettings& settings, RenderReport& report, std::string& error);

}  // namespace qorv::host
