// What the example scripts say of their sound, measured on generated signals streamed through them by
// spcpp as a real process: how long the room rings, and the lines a pitch shift leaves beside a tone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/console/RawStream.h"
#include "tests/support/Spectrum.h"

namespace {

using zq_test::kStreamRate;

std::string example(const char* name) { return std::string(QORV_EXAMPLES) + "/" + name; }

// A click, and the room's answer to it.
class ReverbExample : public testing::Test {
protected:
    static void SetUpTestSuite() {
        click.assign(kStreamRate / 10, 0.0);
        click[0] = kClick;
        run = zq_test::streamThrough(example("reverb.spc"), click, {"--tail", "2"});
    }
    static constexpr double kClick = 0.5;
    static inline std::vector<double> click;
    static inline zq_test::StreamRun run;
};

// The tail alone (the output less the dry click that it carries) falls 60 dB in about a second, read
// from its first 20 dB of decay and from its first 30.
TEST_F(ReverbExample, TailRingsForAboutASecond) {
    ASSERT_EQ(0, run.exitCode) << run.messages;
    ASSERT_EQ(click.size() + 2 * kStreamRate, run.out.size());
    std::vector<double> tail = run.out;
    tail[0] -= kClick;
    const double t20 = zq_test::reverberationTime(tail, kStreamRate, 20);
    const double t30 = zq_test::reverberationTime(tail, kStreamRate, 30);
    EXPECT_GT(t20, 0.9);
    EXPECT_LT(t20, 1.2);
    EXPECT_GT(t30, 1.0);
    EXPECT_LT(t30, 1.3);
    RecordProperty("t20Seconds", zq_test::figure(t20));
    RecordProperty("t30Seconds", zq_test::figure(t30));
}

// The click is far louder than its echoes, so the whole sound is 60 dB below it well before the tail
// has fallen 60 dB: after 0.7 s.
TEST_F(ReverbExample, AClickDiesAwayBelowItselfInSevenTenths) {
    ASSERT_EQ(0, run.exitCode) << run.messages;
    std::size_t last = 0;
    for (std::size_t i = 1; i < run.out.size(); ++i)
        if (std::abs(run.out[i]) > kClick / 1000) last = i;
    const double seconds = static_cast<double>(last) / kStreamRate;
    EXPECT_GT(seconds, 0.6);
    EXPECT_LT(seconds, 0.8);
    RecordProperty("sixtyDbBelowTheClickSeconds", zq_test::figure(seconds));
}

// The pitch shifter's two taps read the input 512 samples apart and hand over once every 1024 samples:
// a steady tone comes out as lines 46.875 Hz apart around its shifted pitch, how strong the neighbours
// are depending on where the tone falls between multiples of 93.75 Hz (48000 / 512).
struct ShiftCase {
    double tone;
    double nearest, farthest;  // how far the second line lies below the strongest, in dB
};

void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.tone << " Hz"; }

class PitchShiftExample : public testing::TestWithParam<ShiftCase> {};

TEST_P(PitchShiftExample, ToneComesOutAsLinesABlockRateApart) {
    const ShiftCase& c = GetParam();
    std::vector<double> x(2 * kStreamRate);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5 * std::sin(2 * M_PI * c.tone * double(i) / kStreamRate);
    const zq_test::StreamRun run = zq_test::streamThrough(example("pitch_shift.spc"), x);
    ASSERT_EQ(0, run.exitCode) << run.messages;
    ASSERT_EQ(x.size(), run.out.size());

    // The lines lie at the tone plus whole steps of 46.875 Hz; between them they hold all the power.
    const std::size_t from = kStreamRate / 2, to = run.out.size();
    const double step = kStreamRate / 1024.0;
    const int centre = static_cast<int>(std::lround(0.5 * c.tone / step));
    std::vector<double> lines;
    double power = 0;
    for (int m = centre - 8; m <= centre + 8; ++m) {
        lines.push_back(zq_test::lineAmplitude(run.out, kStreamRate, c.tone + m * step, from, to));
        power += lines.back() * lines.back() / 2;
    }
    double total = 0;
    for (std::size_t i = from; i < to; ++i) total += run.out[i] * run.out[i];
    EXPECT_GT(power, 0.95 * total / static_cast<double>(to - from));

    std::sort(lines.rbegin(), lines.rend());
    const double below = zq_test::decibels(lines[0] / lines[1]);
    EXPECT_GE(below, c.nearest);
    EXPECT_LE(below, c.farthest);
    RecordProperty("secondLineBelowDb", zq_test::figure(below));
    RecordProperty("powerInTheLines", zq_test::figure(power / (total / static_cast<double>(to - from))));
}

// Two thirds and one third of the way between multiples of 93.75 Hz: neighbours 7 dB down; halfway:
// two lines of nearly the same strength; on a multiple: one clean line.
INSTANTIATE_TEST_SUITE_P(Tones, PitchShiftExample,
                         testing::Values(ShiftCase{1000, 5, 9}, ShiftCase{500, 5, 9}, ShiftCase{700, 0, 3},
                                         ShiftCase{375, 40, 200}),
                         [](const auto& info) { return std::to_string(int(info.param.tone)) + "Hz"; });

}  // namespace
