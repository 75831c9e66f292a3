/*
 * Writes a synthesized mix to a mono 24-bit WAV, renders that WAV through the effect, then reads
 * both files back and prints their tone levels side by side. The levels are taken from the files,
 * not from the samples in memory, so the "before" column describes exactly what a listener can
 * open. The steps run strictly in order, since each reads what an earlier one has committed, and
 * the first failure leaves its text in `error`.
 */
#include "host/Demo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/DemoSignal.h"
#include "host/Levels.h"
#include "host/Render.h"
#include "host/SoundFile.h"
#include "qorv/app/Application.h"
#include "qorv/app/EditorLayout.h"

namespace qorv::host {

namespace {

bool makeFreshFolder(std::filesystem::path& folder, std::string& error) {
    // An unset and an empty TMPDIR are treated alike: both give /tmp.
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        (std::filesystem::path(base && *base ? base : "/tmp") / "qorv-demo-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs a writable buffer, and `pattern` holds
    // the real folder name afterwards.
    if (!mkdtemp(pattern.data())) {
        error = "cannot make a folder like '" + pattern + "': " + std::strerror(errno);
        return false;
    }
    folder = pattern;
    return true;
}

bool useFolder(const std::filesystem::path& folder, std::string& error) {
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    // The state of the path decides, not `failure`: a folder that already exists is fine. The
    // error code only words the message, with a fixed text when none was set.
    if (!std::filesystem::is_directory(folder)) {
        error = "cannot use the folder '" + folder.string() +
                "': " + (failure ? failure.message() : std::string("it is not a folder"));
        return false;
    }
    return true;
}

bool writeMono(const std::filesystem::path& path, const std::vector<float>& samples, std::string& error) {
    SoundWriter writer;
    const float* const channels[] = {samples.data()};
    // The chain stops at the first failure, so commit runs only on a completely written file.
    // Otherwise the writer's destructor discards the output.
    return writer.open(path, DemoSignal::kRate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_24,
                       static_cast<sf_count_t>(samples.size()), error) &&
           writer.write(channels, static_cast<sf_count_t>(samples.size()), error) && writer.commit(error);
}

bool readMono(const std::filesystem::path& path, std::vector<float>& samples, std::string& error) {
    SoundReader reader;
    if (!reader.open(path, error)) return false;
    samples.resize(static_cast<size_t>(reader.info().frames));
    const sf_count_t got = reader.readMono(samples.data(), reader.info().frames, error);
    if (got < 0) return false;
    // The buffer was sized from the header's frame count; cut it to the frames really decoded, so
    // that no padding zeros are measured.
    samples.resize(static_cast<size_t>(got));
    return true;
}

struct Levels {
    double rumble, voice;  // dBFS
};

// Measured over the two steady seconds between the fades, a whole number of cycles of every partial.
Levels measure(const std::vector<float>& samples, const DemoSignal& signal) {
    // At 48000 Hz this is sample 24000 up to 120000, or 0.5 s to 2.5 s of the 3 s signal. The 40
    // Hz rumble fits 80 cycles into it and the 400 Hz partial 800, which keeps the tones from
    // leaking into each other.
    const size_t start = DemoSignal::kRate / 2, count = 2 * DemoSignal::kRate;
    // Too short a signal is given the level of silence instead of being read past its end.
    if (samples.size() < start + count) return {toDbfs(0.0), toDbfs(0.0)};
    const float* window = samples.data() + start;
    return {toDbfs(toneAmplitude(window, count, DemoSignal::kRumbleHz, DemoSignal::kRate)),
            toDbfs(tonesAmplitude(window, count, signal.voiceFrequencies, DemoSignal::kRate))};
}

void printReport(const std::filesystem::path& folder, const RenderReport& report, const Levels& before,
                 const Levels& after, const DemoSignal& signal) {
    const double lowest = signal.voiceFrequencies.front(), highest = signal.voiceFrequencies.back();
    std::printf("QORV demo: %d s at %d Hz, a %.0f Hz rumble under a voice band of %.0f-%.0f Hz.\n",
                DemoSignal::kSeconds, DemoSignal::kRate, DemoSignal::kRumbleHz, lowest, highest);
    // The knob value is the one the effect reported back, so the line is right even when the user
    // set no cutoff.
    const float cutoff = ZQ_Application::cutoffOf(report.knobUnits, layout::kKnobMin, layout::kKnobMax);
    std::printf("Cutoff: %.0f knob units = %.1f Hz%s.\n", report.knobUnits, cutoff,
                report.on ? "" : " (the effect is switched off)");
    std::printf("                    before       after    change\n");
    // Levels are logarithmic, so the change is a plain difference: -6.0 before and -30.0 after
    // print as -24.0 dB.
    std::printf("  rumble %4.0f Hz %6.1f dBFS %6.1f dBFS %+6.1f dB\n", DemoSignal::kRumbleHz, before.rumble,
                after.rumble, after.rumble - before.rumble);
    std::printf("  voice band     %6.1f dBFS %6.1f dBFS %+6.1f dB\n", before.voice, after.voice,
                after.voice - before.voice);
    std::printf("Listen: %s/demo-input.wav (before), demo-output.wav (after).\n", folder.c_str());
}

}  // namespace

bool runDemo(const std::filesystem::path& wanted, const EffectSettings& settings, std::string& error) {
    std::filesystem::path folder = wanted;
    // Only the local copy receives the fresh name; `wanted` stays empty, which later tells that
    // the folder was made here.
    if (folder.empty() ? !makeFreshFolder(folder, error) : !useFolder(folder, error)) return false;

    const DemoSignal signal = makeDemoSignal();
    const std::filesystem::path input = folder / "demo-input.wav", output = folder / "demo-output.wav";
    RenderReport report;
    std::vector<float> original, filtered;
    if (!writeMono(input, signal.samples, error) || !renderFile(input, output, settings, report, error) ||
        !readMono(input, original, error) || !readMono(output, filtered, error)) {
        // Remove only a folder made by this run; one the caller named may hold other files. The
        // removal's own error is dropped so that `error` keeps the original cause.
        if (wanted.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
        return false;
    }
    printReport(folder, report, measure(original, signal), measure(filtered, signal), signal);
    return true;
}

}  // namespace qorv::host
