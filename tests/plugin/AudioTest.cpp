// Sound through the plug-in file: bit for bit what the application run headless makes of the same
// fixed-point input, host blocks cut into pieces of 512, the clipping and the one-piece crossfade of
// the switch, and the response a first-order high-pass must have.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "qorv/app/Application.h"
#include "qorv/app/EditorLayout.h"
#include "qorv/app/HeadlessProduct.h"
#include "tests/plugin/PluginHost.h"

namespace {

using plugintest::Plugin;

constexpr int32_t kRate = 48000;
constexpr float kFromFixed = 1.0f / 1073741824.0f;

// The product itself without the wrapper: the application run headless at the test's rate, its
// output in floats of full scale 1.0.
class Reference {
public:
    void setKnob(float units) { product_.setKnob(units); }
    void setOn(bool on) { product_.setState(on); }

    std::vector<float> run(const std::vector<int32_t>& samples) {
        std::vector<int32_t> fixed(samples.size());
        product_.run(samples.data(), fixed.data(), samples.size());
        std::vector<float> result(fixed.size());
        for (std::size_t i = 0; i < fixed.size(); ++i) result[i] = static_cast<float>(fixed[i]) * kFromFixed;
        return result;
    }

private:
    qorv::HeadlessProduct product_{kRate};
};

// The host's value (0..1) of a knob position.
float hostValue(float units) {
    return (units - qorv::layout::kKnobMin) / (qorv::layout::kKnobMax - qorv::layout::kKnobMin);
}

// Fixed-point samples that a float carries exactly (24 significant bits), and those floats.
std::vector<int32_t> fixedNoise(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> draw(-(1 << 24) + 1, (1 << 24) - 1);
    std::vector<int32_t> samples(n);
    for (int32_t& s : samples) s = draw(random) * 64;
    return samples;
}
std::vector<float> asFloats(const std::vector<int32_t>& samples) {
    std::vector<float> f(samples.size());
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<float>(samples[i]) * kFromFixed;
    return f;
}

class Audio : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(plugin.effect, nullptr) << plugintest::loadError();
        plugin.dispatch(effSetSampleRate, 0, 0, nullptr, float(kRate));
        plugin.dispatch(effMainsChanged, 0, 1);
    }
    Plugin plugin;
};

TEST_F(Audio, EqualsTheApplicationRunWithoutTheWrapperBitForBit) {
    Reference reference;
    struct Step {
        int32_t frames;
        int32_t state;  // -1 leaves the switch
        float knob;     // 0 leaves the knob
    } steps[] = {{1300, -1, 0}, {0, -1, 0},    {64, 0, 0},       {512, -1, 0},   {513, 1, 0},
                 {1, -1, 0},    {2000, -1, 0}, {777, -1, 20000}, {300, 0, 5000}, {1300, 1, 20}};
    unsigned seed = 1;
    for (const Step& step : steps) {
        if (step.state >= 0) {
            plugin.setParameter(0, float(step.state));
            reference.setOn(step.state != 0);
        }
        if (step.knob > 0) {
            plugin.setParameter(1, hostValue(step.knob));
            reference.setKnob(step.knob);
        }
        const std::vector<int32_t> samples = fixedNoise(step.frames, seed++);
        std::vector<float> left, right;
        plugin.process(asFloats(samples), left, right);
        const std::vector<float> expected = reference.run(samples);
        ASSERT_EQ(left.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(std::memcmp(&left[i], &expected[i], sizeof(float)), 0)
                << "block of " << step.frames << ", sample " << i << ": " << left[i] << " vs " << expected[i];
            ASSERT_EQ(std::memcmp(&right[i], &expected[i], sizeof(float)), 0) << i;
        }
    }
}

// Host floats of every sort: beyond full scale, not a number, infinite, denormal, and values between
// two fixed-point steps; and the fixed point the wrapper makes of them, spelled out here.
std::vector<float> hostileFloats(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> draw(-2.0f, 2.0f);
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::denorm_min(),
                              -std::numeric_limits<float>::min() / 3,
                              1.0f,
                              -1.0f,
                              0x1.8p-30f};
    std::vector<float> f(n);
    for (std::size_t i = 0; i < n; ++i)
        f[i] = i % 5 == 0 ? specials[(i / 5) % std::size(specials)] : draw(random);
    return f;
}
std::vector<int32_t> asFixed(const std::vector<float>& floats) {
    std::vector<int32_t> fixed(floats.size());
    for (std::size_t i = 0; i < floats.size(); ++i) {
        const float v = std::isnan(floats[i]) ? 0.0f : std::clamp(floats[i], -1.0f, 1.0f);
        fixed[i] = static_cast<int32_t>(v * 1073741824.0f);
    }
    return fixed;
}

TEST_F(Audio, BlocksOfAnyInputEqualThePipeRunPieceByPiece) {
    // Filtered and dry, each after the block that crossfades into it, in host blocks shorter and
    // longer than a piece.
    Reference reference;
    unsigned seed = 11;
    for (const bool on : {true, false, true}) {
        plugin.setParameter(0, on ? 1.0f : 0.0f);
        reference.setOn(on);
        for (const int32_t frames : {700, 4096, 100, 1}) {
            const std::vector<float> input = hostileFloats(frames, seed++);
            std::vector<float> left, right;
            plugin.process(input, left, right);
            const std::vector<float> expected = reference.run(asFixed(input));
            for (int32_t i = 0; i < frames; ++i) {
                ASSERT_EQ(std::memcmp(&left[i], &expected[i], sizeof(float)), 0)
                    << (on ? "filtered" : "dry") << " block of " << frames << ", sample " << i << ": input "
                    << input[i] << ", " << left[i] << " vs " << expected[i];
                ASSERT_EQ(std::memcmp(&right[i], &expected[i], sizeof(float)), 0) << i;
            }
        }
    }
}

TEST_F(Audio, SwitchingFadesOverTheFirstPieceOf512) {
    // 1300 frames after switching off: samples 0..511 fade from filtered to dry, the pieces of 512 and
    // 276 after it are exactly dry.
    const std::vector<float> input = asFloats(fixedNoise(1300, 7));
    std::vector<float> left, right;
    plugin.process(input, left, right);  // settles the filter
    plugin.setParameter(0, 0.0f);
    plugin.process(input, left, right);
    for (int i = 512; i < 1300; ++i) ASSERT_EQ(left[i], input[i]) << i;
    EXPECT_NE(left[0], input[0]);
    EXPECT_NE(left[500], input[500]);
    int differing = 0;
    for (int i = 0; i < 512; ++i) differing += left[i] != input[i];
    EXPECT_GT(differing, 400);

    // And back on: the first piece fades again and the rest is filtered, far from dry.
    plugin.setParameter(0, 1.0f);
    plugin.process(input, left, right);
    EXPECT_EQ(left[0], input[0]) << "the fade starts from the dry signal";
    int dry = 0;
    for (int i = 512; i < 1300; ++i) dry += left[i] == input[i];
    EXPECT_LT(dry, 8);
}

TEST_F(Audio, InputIsClippedAndNotANumberBecomesSilence) {
    plugin.setParameter(0, 0.0f);  // dry, so the output shows the converted input
    std::vector<float> settle(512, 0.0f), left, right;
    plugin.process(settle, left, right);  // the crossfade's piece
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float in, out;
    } cases[] = {
        {1.5f, 1.0f},           {1.0f, 1.0f},    {-0.25f, -0.25f}, {0.5f, 0.5f},         {nan, 0.0f},
        {-nan, 0.0f},           {inf, 1.0f},     {-inf, -1.0f},    {-1.0000001f, -1.0f}, {-1.0f, -1.0f},
        {3e-10f, 0.0f},         {-3e-10f, 0.0f},  // truncated toward zero below one step of 2^-30
        {0x1.8p-30f, 0x1p-30f},                   // 1.5 steps truncate to 1
    };
    std::vector<float> input;
    for (const Case& c : cases) input.push_back(c.in);
    plugin.process(input, left, right);
    for (std::size_t i = 0; i < input.size(); ++i) {
        EXPECT_EQ(left[i], cases[i].out) << "input " << cases[i].in;
        EXPECT_EQ(right[i], cases[i].out) << "input " << cases[i].in;
    }
}

TEST_F(Audio, OutputsMayAliasTheInputAndEachOther) {
    const std::vector<float> input = asFloats(fixedNoise(1100, 3));
    Plugin separate;
    separate.dispatch(effSetSampleRate, 0, 0, nullptr, float(kRate));
    std::vector<float> expected, unused;
    separate.process(input, expected, unused);

    std::vector<float> shared = input;
    float* ins[] = {shared.data()};
    float* outs[] = {shared.data(), shared.data()};
    plugin.effect->processReplacing(plugin.effect, ins, outs, 1100);
    EXPECT_EQ(shared, expected);
}

// The level of a sine of `hz` after the effect, relative to its level before, in dB.
double gainAt(Plugin& plugin, double hz) {
    constexpr int n = kRate;  // one second; the first half settles
    std::vector<float> input(n), left, right;
    for (int i = 0; i < n; ++i) input[i] = float(0.5 * std::sin(2 * M_PI * hz * i / kRate));
    plugin.process(input, left, right);
    double in = 0, out = 0;
    for (int i = n / 2; i < n; ++i) {
        in += double(input[i]) * input[i];
        out += double(left[i]) * left[i];
    }
    return 10 * std::log10(out / in);
}

TEST_F(Audio, RespondsAsAFirstOrderHighPass) {
    for (float knob : {1500.0f, 4000.0f}) {
        plugin.setParameter(1, hostValue(knob));
        const double cutoff = ZQ_Application::cutoffOf(knob, qorv::layout::kKnobMin, qorv::layout::kKnobMax);
        for (double hz : {cutoff / 8, cutoff / 2, cutoff, cutoff * 2, cutoff * 8}) {
            const double r = hz / cutoff;
            const double expected = 10 * std::log10(r * r / (1 + r * r));
            EXPECT_NEAR(gainAt(plugin, hz), expected, 0.6) << hz << " Hz, cutoff " << cutoff;
        }
    }
}

}  // namespace
