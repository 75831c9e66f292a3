/*
 * Pulls a sound file through one effect instance block by block: decoded to mono, processed into
 * left and right arrays, handed to the writer. The settings go in before the first block and are
 * then read back for the report. The output counts only once it is committed; an earlier return
 * leaves the writer's destructor to discard it.
 */
#include "host/Render.h"

#include <vector>

#include "host/Plugin.h"
#include "host/SoundFile.h"
#include "qorv/app/EditorLayout.h"

namespace qorv::host {

namespace {

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code failure;
    // Compares the files themselves, so links to one file are caught, but it needs them to exist.
    // For names without a file, the resolved paths are compared instead.
    if (std::filesystem::equivalent(a, b, failure)) return true;
    return std::filesystem::weakly_canonical(a, failure) == std::filesystem::weakly_canonical(b, failure);
}

}  // namespace

void prepareEffect(Plugin& plugin, int rate, const EffectSettings& settings) {
    plugin.setSampleRate(static_cast<float>(rate));
    // An unset knob is not sent at all, which leaves the effect's own starting value in place.
    if (settings.knobUnits)
        plugin.setParameter(Plugin::kCutoffParameter, knobToParameter(*settings.knobUnits));
    if (settings.off) plugin.setParameter(Plugin::kSwitchParameter, 0.0f);
    // A switch is faded over the effect's next block. Let that block be a moment of silence, thrown
    // away, so that the file itself is filtered (or not) from its first sample.
    float silence[1] = {0.0f}, left[1], right[1];
    plugin.process(silence, left, right, 1);
}

bool renderFile(const std::filesystem::path& input, const std::filesystem::path& output,
                const EffectSettings& settings, RenderReport& report, std::string& error) {
    if (sameFile(input, output)) {
        error = "the output '" + output.string() + "' would overwrite the input; choose another name";
        return false;
    }
    SoundReader reader;
    if (!reader.open(input, error)) return false;
    const SF_INFO& info = reader.info();
    if (info.samplerate < kLowestRate || info.samplerate > kHighestRate) {
        error = "cannot render '" + input.string() + "': its sample rate of " +
                std::to_string(info.samplerate) + " Hz lies outside the " + std::to_string(kLowestRate) +
                " to " + std::to_string(kHighestRate) + " Hz that the filter serves";
        return false;
    }

    Plugin plugin(Plugin::CloseOutput::Discard);
    if (!plugin.valid()) {
        error = "the effect could not be created";
        return false;
    }
    prepareEffect(plugin, info.samplerate, settings);
    // Read back after prepareEffect, so these are the values the effect holds, not the ones asked
    // for. `frames` starts at 0 and grows with each block written.
    report = RenderReport{info.samplerate,
                          info.channels,
                          0,
                          parameterToKnob(plugin.parameter(Plugin::kCutoffParameter)),
                          plugin.parameter(Plugin::kSwitchParameter) > 0.5f,
                          reader.promisedFrames()};

    SoundWriter writer;
    // SF_COUNT_MAX marks a length the library does not know; it is passed on as -1, not as a real
    // count.
    const sf_count_t mostFrames = info.frames == SF_COUNT_MAX ? -1 : info.frames;
    if (!writer.open(output, info.samplerate, 2, wavFormatLike(info.format), mostFrames, error)) return false;

    std::vector<float> mono(kHostBlock), left(kHostBlock), right(kHostBlock);
    const float* const stereo[] = {left.data(), right.data()};
    for (;;) {
        // A block may be short: 2500 frames arrive as 1024, 1024 and 452, then 0 ends the loop. A
        // count never exceeds kHostBlock, so the narrowing to int32_t below loses nothing.
        const sf_count_t frames = reader.readMono(mono.data(), kHostBlock, error);
        if (frames < 0) return false;
        if (frames == 0) break;
        plugin.process(mono.data(), left.data(), right.data(), static_cast<int32_t>(frames));
        if (!writer.write(stereo, frames, error)) return false;
        report.frames += frames;
    }
    return writer.commit(error);
}

}  // namespace qorv::host
