// The frequency, shift and oversampling effects and their example scripts end to end: spcpp as a real
// process streams a sound file through each of them, and the pitch of what comes out is measured.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/Program.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 48000;
constexpr int kFrames = 24 * 1024;  // half a second, a whole number of blocks
constexpr double kTone = 375;       // 128 samples a period

bool writeTone(const fs::path& path) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    std::vector<float> tone(kFrames);
    for (int i = 0; i < kFrames; ++i) tone[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * i / 128));
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const bool written = sf_writef_float(file, tone.data(), kFrames) == kFrames;
    return sf_close(file) == 0 && written;
}

std::vector<float> readSound(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file || info.channels != 1) return {};
    std::vector<float> samples(static_cast<std::size_t>(info.frames));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

double powerAt(const std::vector<float>& s, std::size_t from, double frequency) {
    double re = 0, im = 0;
    for (std::size_t t = from; t < s.size(); ++t) {
        re += s[t] * std::cos(2 * M_PI * frequency * t / kRate);
        im += s[t] * std::sin(2 * M_PI * frequency * t / kRate);
    }
    return re * re + im * im;
}

// A pipe of one effect between the buffers the stream mode feeds and reads.
std::string oneEffect(const std::string& effect) {
    return "pipe = ZQ_Soundpipe -bl 512 -b\nin = ZQ_Buffer -t in\nout = ZQ_Buffer -t out\n" + effect +
           " -i $in -o $out\nZQ_Soundpipe $pipe -e\n";
}

struct PitchCase {
    const char* name;
    std::string script;  // a script's text, or empty for the example file of that name
    double pitch;        // where the tone must come out
};

void PrintTo(const PitchCase& c, std::ostream* os) { *os << c.name; }

class PitchStream : public testing::TestWithParam<PitchCase> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zq-pitch-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder = pattern;
        ASSERT_TRUE(writeTone(folder / "in.wav"));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
};

TEST_P(PitchStream, MovesTheToneWhereItBelongs) {
    const PitchCase& c = GetParam();
    fs::path script = fs::path(QORV_EXAMPLES) / c.name;
    if (!c.script.empty()) {
        script = folder / c.name;
        std::ofstream(script) << c.script;
    }
    ASSERT_TRUE(fs::exists(script));
    const zq_test::ProgramRun run = zq_test::runProgram(
        SPCPP_PROGRAM, {"--in", folder / "in.wav", "--out", folder / "out.wav", script.string()});
    ASSERT_EQ(0, run.exitCode) << run.out << run.errors;
    EXPECT_THAT(run.out, testing::Not(testing::HasSubstr("spcpp:")));

    const std::vector<float> out = readSound(folder / "out.wav");
    ASSERT_EQ(static_cast<std::size_t>(kFrames), out.size());
    // The second half, long after every effect's latency.
    const double wanted = powerAt(out, kFrames / 2, c.pitch);
    EXPECT_GT(wanted, 1.0);
    for (const double other : {kTone / 2, kTone * 3 / 4, kTone, kTone * 3 / 2, kTone * 2}) {
        if (other == c.pitch) continue;
        EXPECT_GT(wanted, 100 * powerAt(out, kFrames / 2, other)) << other << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Effects, PitchStream,
    testing::Values(PitchCase{"freqmul.spc", oneEffect("ZQ_Effect_Freqmul -k 2"), kTone * 2},
                    PitchCase{"nefreqmul.spc", oneEffect("ZQ_Effect_Nefreqmul -k 2"), kTone * 2},
                    PitchCase{"shift.spc", oneEffect("ZQ_Effect_Shift -s -16384"), kTone * 2},
                    PitchCase{"nshift.spc", oneEffect("ZQ_Effect_Nshift -s 8192"), kTone / 2},
                    PitchCase{"octave_up.spc", "", kTone * 2},
                    PitchCase{"pitch_shift.spc", "", kTone * 3 / 2}),
    [](const auto& info) {
        const std::string name = info.param.name;
        return name.substr(0, name.find('.'));
    });

// The oversampler's output buffer holds eight samples per input sample, so the stream mode writes
// eight frames per input frame; every eighth is the input from two frames before, to within the
// eight framework units that the division by 8 drops.
TEST_F(PitchStream, OversamplerWritesEightFramesPerInputFrame) {
    const fs::path script = folder / "oversam.spc";
    std::ofstream(script)
        << "pipe = ZQ_Soundpipe -bl 512 -b\nin = ZQ_Buffer -t in\nout = ZQ_Buffer -l 4096 -t out\n"
           "ZQ_Effect_Oversam -i $in -o $out\nZQ_Soundpipe $pipe -e\n";
    const zq_test::ProgramRun run = zq_test::runProgram(
        SPCPP_PROGRAM, {"--in", folder / "in.wav", "--out", folder / "out.wav", script.string()});
    ASSERT_EQ(0, run.exitCode) << run.out << run.errors;
    const std::vector<float> out = readSound(folder / "out.wav");
    ASSERT_EQ(static_cast<std::size_t>(8 * kFrames), out.size());
    for (int i = 2; i < kFrames; ++i) {
        const double input = 0.5 * std::sin(2 * M_PI * (i - 2) / 128);
        ASSERT_NEAR(input, out[8 * i], 1e-6) << "frame " << i;
    }
}

}  // namespace
