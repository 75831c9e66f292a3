// The noise gate's example script, run by the console's stream mode as a user runs it: a second of
// noise for it to learn, then a steady tone in the same noise, then the noise alone again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/console/RawStream.h"
#include "tests/support/Spectrum.h"

namespace {

using zq_test::kStreamRate;

constexpr std::size_t kLatency = 1025;                   // what the script says it delays by
constexpr std::size_t kLength = 4 * kStreamRate;         // 4 s
constexpr double kBlockRate = kStreamRate / 1024.0;      // 46.875 Hz, and the pipe's is twice that
constexpr double kToneAmplitude = 0.29849;               // -13.5 dB re full scale, as a mean square
constexpr double kNoiseDeviation = 0.017783;             // -35 dB re full scale
const std::vector<std::string> kTail{"--tail", "0.05"};  // the script's usage

std::size_t at(double seconds) { return static_cast<std::size_t>(seconds * kStreamRate); }

// Noise throughout; the tone from 1 s to 3 s.
std::vector<double> toneInNoise(double tone) {
    std::mt19937 random(5);
    std::normal_distribution<double> gauss(0.0, kNoiseDeviation);
    std::vector<double> x(kLength);
    for (std::size_t i = 0; i < kLength; ++i) {
        x[i] = gauss(random);
        if (i >= at(1) && i < at(3))
            x[i] += kToneAmplitude * std::sin(2 * M_PI * tone * double(i) / kStreamRate);
    }
    return x;
}

struct GateCase {
    double tone;
    double bandLow, bandHigh;  // noise well away from the tone
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.tone << " Hz"; }

class NoiseGateExample : public testing::TestWithParam<GateCase> {};

// The tone keeps its level, gains no side lines, and the noise around it, once learnt, goes.
TEST_P(NoiseGateExample, KeepsTheToneWholeAndTakesTheNoiseOut) {
    const GateCase& c = GetParam();
    const std::vector<double> x = toneInNoise(c.tone);
    const zq_test::StreamRun run = zq_test::streamThrough(NOISE_GATE_EXAMPLE, x, kTail);
    ASSERT_EQ(0, run.exitCode) << run.messages;
    EXPECT_THAT(run.messages, testing::Not(testing::HasSubstr("spcpp:")));
    ASSERT_GE(run.out.size(), kLength + kLatency);
    // The output, moved back by the latency, beside the input.
    const std::vector<double> y(run.out.begin() + kLatency, run.out.begin() + kLatency + kLength);

    const std::size_t from = at(1.5), to = at(2.8);
    const double toneIn = zq_test::lineLevel(x, kStreamRate, c.tone, from, to);
    const double toneOut = zq_test::lineLevel(y, kStreamRate, c.tone, from, to);
    EXPECT_NEAR(toneIn, toneOut, 0.5);
    double strongestSide = -400;
    for (int k = 1; k <= 4; ++k) {
        for (const double side : {c.tone - k * kBlockRate, c.tone + k * kBlockRate}) {
            const double level = zq_test::lineLevel(y, kStreamRate, side, from, to);
            EXPECT_LT(level, toneOut - 40) << side << " Hz";
            strongestSide = std::max(strongestSide, level);
        }
    }
    // The noise well away from the tone while it plays, and the noise alone once it stopped.
    const double bandIn = zq_test::bandLevel(x, kStreamRate, c.bandLow, c.bandHigh, from, to);
    const double bandOut = zq_test::bandLevel(y, kStreamRate, c.bandLow, c.bandHigh, from, to);
    EXPECT_LT(bandOut, bandIn - 10);
    const double noiseIn = zq_test::rmsLevel(x, at(3.2), at(4));
    const double noiseOut = zq_test::rmsLevel(y, at(3.2), at(4));
    EXPECT_LT(noiseOut, noiseIn - 10);
    // The figures, for --gtest_output=xml.
    RecordProperty("toneInDb", zq_test::figure(toneIn));
    RecordProperty("toneOutDb", zq_test::figure(toneOut));
    RecordProperty("strongestSideLineDb", zq_test::figure(strongestSide));
    RecordProperty("bandNoiseDownDb", zq_test::figure(bandIn - bandOut));
    RecordProperty("noiseAloneDownDb", zq_test::figure(noiseIn - noiseOut));
}

// 440 Hz and 1 kHz lie between the spectra's bins, the others test the whole band: where the filter's
// two halves meet the signal apart by a sample more or less than they should, high tones lose most.
INSTANTIATE_TEST_SUITE_P(Tones, NoiseGateExample,
                         testing::Values(GateCase{440, 3000, 20000}, GateCase{1000, 3000, 20000},
                                         GateCase{5000, 8000, 20000}, GateCase{12000, 1000, 8000},
                                         GateCase{18000, 1000, 12000}),
                         [](const auto& info) { return std::to_string(int(info.param.tone)) + "Hz"; });

// A silent first second leaves the profile empty: the gate, the blend and the transforms back hand
// the input on, sample for sample within the transforms' rounding, 1025 samples late.
TEST(NoiseGateExampleEmpty, NothingLearntPassesTheInput) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> uniform(-0.05, 0.05);
    std::vector<double> x(kLength, 0.0);
    for (std::size_t i = at(1) + 1; i < kLength; ++i)
        x[i] =
            uniform(random) + (i >= at(2) ? 0.4 * std::sin(2 * M_PI * 440 * double(i) / kStreamRate) : 0.0);
    const zq_test::StreamRun run = zq_test::streamThrough(NOISE_GATE_EXAMPLE, x, kTail);
    ASSERT_EQ(0, run.exitCode) << run.messages;
    ASSERT_GE(run.out.size(), kLength + kLatency);
    double worst = 0;
    for (std::size_t i = 0; i < kLatency; ++i) worst = std::max(worst, std::abs(run.out[i]));
    for (std::size_t i = 0; i < kLength; ++i) worst = std::max(worst, std::abs(run.out[i + kLatency] - x[i]));
    EXPECT_LT(worst, 1.0 / 65536);
}

}  // namespace
