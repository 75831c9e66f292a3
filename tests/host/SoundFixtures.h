// For the program's tests: the program run as a process, sound files written and read back with
// libsndfile, and the level of one frequency in a signal, measured independently of the program's own
// meter.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "tests/support/Program.h"

namespace qorv_test {

// The built program (its path comes from the build) with `arguments`.
inline zq_test::ProgramRun qorv(const std::vector<std::string>& arguments) {
    return zq_test::runProgram(QORV_PROGRAM, arguments);
}

struct Sound {
    SF_INFO info{};
    std::vector<float> samples;  // interleaved
    bool readable = false;

    float at(sf_count_t frame, int channel) const { return samples[frame * info.channels + channel]; }
    std::vector<float> channel(int c) const {
        std::vector<float> out;
        for (sf_count_t i = 0; i < info.frames; ++i) out.push_back(at(i, c));
        return out;
    }
};

// `samples` interleaved over `channels`; `format` a full libsndfile format word.
inline bool writeSound(const std::filesystem::path& path, int rate, int channels, int format,
                       const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}

// A 16-bit mono WAV written byte by byte, so that its header may say what libsndfile would never
// write: any sample rate, and a data chunk of `announcedFrames` that holds only `frames`.
inline bool writeRawWav(const std::filesystem::path& path, uint32_t rate, uint32_t frames,
                        uint32_t announcedFrames) {
    std::string bytes;
    const auto word = [&](uint32_t w, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>(w >> (8 * i));
    };
    bytes += "RIFF";
    word(36 + 2 * frames, 4);
    bytes += "WAVEfmt ";
    word(16, 4);
    word(1, 2);  // PCM
    word(1, 2);  // one channel
    word(rate, 4);
    word(2 * rate, 4);  // bytes per second, wrapping as a 32-bit header field does
    word(2, 2);         // bytes per frame
    word(16, 2);
    bytes += "data";
    word(2 * announcedFrames, 4);
    for (uint32_t i = 0; i < frames; ++i)
        word(static_cast<uint32_t>(static_cast<int32_t>(1000.0 * std::sin(i * 0.1))) & 0xFFFF, 2);
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

inline Sound readSound(const std::filesystem::path& path) {
    Sound sound;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sound.info);
    if (!file) return sound;
    sound.samples.resize(static_cast<size_t>(sound.info.frames * sound.info.channels));
    sound.readable = sf_readf_float(file, sound.samples.data(), sound.info.frames) == sound.info.frames;
    sf_close(file);
    return sound;
}

// The samples as stored, for files of 16-bit samples.
inline std::vector<short> readShorts(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return {};
    std::vector<short> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

// A sum of sines, `amplitude` each, `seconds` long.
inline std::vector<float> tones(const std::vector<double>& frequencies, double amplitude, int rate,
                                int seconds) {
    std::vector<float> out(static_cast<size_t>(rate) * seconds);
    for (size_t i = 0; i < out.size(); ++i) {
        double value = 0.0;
        for (double f : frequencies) value += amplitude * std::sin(2.0 * std::numbers::pi * f * i / rate);
        out[i] = static_cast<float>(value);
    }
    return out;
}

// The amplitude of `frequency` by correlation with a sine and a cosine over whole seconds after the
// first, where the filter has settled; `frequency` a whole number of hertz.
inline double amplitudeAt(const std::vector<float>& samples, double frequency, int rate) {
    double re = 0.0, im = 0.0;
    const size_t start = rate, count = (samples.size() / rate - 1) * rate;
    for (size_t i = start; i < start + count; ++i) {
        const double phase = 2.0 * std::numbers::pi * frequency * i / rate;
        re += samples[i] * std::cos(phase);
        im += samples[i] * std::sin(phase);
    }
    return 2.0 * std::hypot(re, im) / count;
}

inline double decibels(double ratio) { return 20.0 * std::log10(ratio); }

// The names in `folder`.
inline std::set<std::string> listing(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename());
    return names;
}

}  // namespace qorv_test
