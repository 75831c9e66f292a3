// The noise gate's example script, run by the console's stream mode as a user runs it: a second of
// noise, a tone in the same noise, and noise again, through spcpp as a real process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/Program.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 48000;
constexpr double kFullScale = 1073741824.0;  // 2^30
constexpr double kTone = 440.0;

class NoiseGateExample : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zq-noisegate-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // 144 blocks of 1024 (a little over three seconds): noise of `noiseLevel` throughout (none in the
    // 48001 samples that the gate learns from when `quietStart`), and a tone of amplitude 0.4 in the
    // second second.
    std::vector<int32_t> input(double noiseLevel, bool quietStart) {
        std::mt19937 random(5);
        std::uniform_real_distribution<double> uniform(-1.0, 1.0);
        std::vector<int32_t> x(144 * 1024);
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            double v = quietStart && i <= kRate ? 0.0 : noiseLevel * uniform(random);
            if (t >= 1 && t < 2) v += 0.4 * std::sin(2 * M_PI * kTone * t);
            x[i] = static_cast<int32_t>(v * kFullScale);
        }
        return x;
    }

    std::vector<int32_t> run(const std::vector<int32_t>& x) {
        const fs::path in = folder / "in.raw", out = folder / "out.raw";
        std::ofstream(in, std::ios::binary)
            .write(reinterpret_cast<const char*>(x.data()), static_cast<std::streamsize>(x.size() * 4));
        const zq_test::ProgramRun run = zq_test::runProgram(
            SPCPP_PROGRAM,
            {"--raw", "1", "--rate", std::to_string(kRate), "--in", in, "--out", out, NOISE_GATE_EXAMPLE});
        EXPECT_EQ(0, run.exitCode) << run.errors;
        EXPECT_THAT(run.out, testing::Not(testing::HasSubstr("spcpp:")));
        const std::string bytes = zq_test::slurp(out);
        std::vector<int32_t> y(bytes.size() / 4);
        std::memcpy(y.data(), bytes.data(), y.size() * 4);
        return y;
    }

    static double rms(const std::vector<int32_t>& v, double from, double to) {
        double sum = 0;
        const auto a = static_cast<std::size_t>(from * kRate), b = static_cast<std::size_t>(to * kRate);
        for (std::size_t i = a; i < b; ++i) sum += static_cast<double>(v[i]) * v[i];
        return std::sqrt(sum / static_cast<double>(b - a)) / kFullScale;
    }
    static double toneAmplitude(const std::vector<int32_t>& v, double from, double to) {
        double s = 0, c = 0;
        const auto a = static_cast<std::size_t>(from * kRate), b = static_cast<std::size_t>(to * kRate);
        for (std::size_t i = a; i < b; ++i) {
            s += v[i] * std::sin(2 * M_PI * kTone * static_cast<double>(i) / kRate);
            c += v[i] * std::cos(2 * M_PI * kTone * static_cast<double>(i) / kRate);
        }
        return 2 * std::hypot(s, c) / static_cast<double>(b - a) / kFullScale;
    }

    fs::path folder;
};

TEST_F(NoiseGateExample, LearntNoiseGoesAndTheToneStays) {
    const std::vector<int32_t> x = input(0.05, false);
    const std::vector<int32_t> y = run(x);
    ASSERT_EQ(x.size(), y.size());
    // Once learnt, the noise alone falls to a fifth (measured 0.21 of its level), while the tone keeps
    // well above that (0.42: the filter's two halves meet the block and the delayed block apart).
    EXPECT_LT(rms(y, 2.2, 3.0), 0.3 * rms(x, 2.2, 3.0));
    const double kept = toneAmplitude(y, 1.1, 1.9) / toneAmplitude(x, 1.1, 1.9);
    EXPECT_GT(kept, 0.35);
    EXPECT_LT(kept, 1.05);
}

TEST_F(NoiseGateExample, NothingLearntPassesTheInput) {
    // A silent first second leaves the profile empty: the gate, both blends and the transforms back
    // hand the input on, sample for sample within the transforms' rounding.
    const std::vector<int32_t> x = input(0.05, true);
    const std::vector<int32_t> y = run(x);
    ASSERT_EQ(x.size(), y.size());
    int64_t worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        worst = std::max<int64_t>(worst, std::abs(int64_t{x[i]} - y[i]));
    EXPECT_LT(worst, 1 << 14);  // 2^-16 of full scale
}

}  // namespace
