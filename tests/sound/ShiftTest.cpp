// The pitch shifters: their delays and interpolation bit for bit where the windows are 0 and 1, the
// window length per clock, the pitch they give, and steps and phases from far outside.
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>

#include "ConsoleLine.h"
#include "StreamFixture.h"
#include "ZQ/Effect/Shift.h"

namespace {

using ::testing::Each;
using ::testing::HasSubstr;

constexpr int32_t kBlock = 256;
const char* const kShifters[] = {"ZQ_Effect_Shift", "ZQ_Effect_Nshift"};

class ShiftTest : public StreamFixture<kBlock> {
protected:
    ZQ_ShiftBase* shifter(const std::string& className, const std::string& settings = "") {
        const std::string command = className + " -i %o -o %o" + (settings.empty() ? "" : " " + settings);
        return make<ZQ_ShiftBase>(command.c_str(), in, out);
    }
};

// A sample with its low 14 bits cleared, rounding down, as the narrow interpolation sees it.
int32_t withoutLowBits(int32_t x) { return static_cast<int32_t>(static_cast<uint32_t>(x >> 14) << 14); }

class EachShifter : public ShiftTest, public ::testing::WithParamInterface<const char*> {};

// Standing still at phase 0, only the tap one window back sounds, at full weight, and nothing is taken
// out for the level: the output is the input 512 samples late (the default window, and the one at
// 48 kHz). The narrow variant interpolates on samples without their low 14 bits.
TEST_P(EachShifter, StepZeroDelaysByOneWindow) {
    const std::string className = GetParam();
    const bool narrow = className == "ZQ_Effect_Nshift";
    for (const std::string settings : {"", "-clock 48000"}) {
        SCOPED_TRACE(settings);
        ZQ_ShiftBase* effect = shifter(className, settings);
        const Samples signal = noise(12 * kBlock, 5);
        const Samples result = stream(signal);
        Samples expected(512, 0);
        for (std::size_t t = 0; t + 512 < signal.size(); ++t)
            expected.push_back(narrow ? withoutLowBits(signal[t]) : signal[t]);
        EXPECT_EQ(expected, result);
        destroy(effect);
    }
}

// At 48047 Hz the window is 8396821 = 512 * 16384 + 8213: the second tap lies 8213/16384 of the way
// from 512 to 513 samples back.
TEST_P(EachShifter, FractionalDelayInterpolatesItsNeighbours) {
    const std::string className = GetParam();
    const bool narrow = className == "ZQ_Effect_Nshift";
    ZQ_ShiftBase* effect = shifter(className, "-clock 48047");
    ASSERT_EQ(8396821, effect->span.load());
    const Samples signal = noise(12 * kBlock, 9);
    const Samples result = stream(signal);
    for (std::size_t t = 513; t < signal.size(); ++t) {
        const int64_t older = signal[t - 513], newer = signal[t - 512];
        const int32_t expected =
            narrow ? static_cast<int32_t>((older >> 14) * 8213 + (newer >> 14) * (16384 - 8213))
                   : static_cast<int32_t>((older * 8213 + newer * (16384 - 8213)) >> 14);
        ASSERT_EQ(expected, result[t]) << "sample " << t;
    }
}

// The power of `s` at `frequency`, a single bin of its Fourier transform.
double powerAt(const Samples& s, double frequency, double clock) {
    double re = 0, im = 0;
    for (std::size_t t = 0; t < s.size(); ++t) {
        re += s[t] * std::cos(2 * M_PI * frequency * t / clock);
        im += s[t] * std::sin(2 * M_PI * frequency * t / clock);
    }
    return re * re + im * im;
}

// The pitch factor is 1 - step / 16384. A 375 Hz sine (128 samples a period, so that the jump of one
// window at each hand-over between the taps is a whole number of periods) comes out an octave up, a
// fifth up, unchanged or an octave down, far above every other of those pitches.
struct PitchRow {
    int32_t step;
    double frequency;
};

class ShiftPitch : public ShiftTest,
                   public ::testing::WithParamInterface<std::tuple<const char*, PitchRow>> {};

TEST_P(ShiftPitch, MovesASineByTheFactor) {
    const PitchRow& row = std::get<1>(GetParam());
    shifter(std::get<0>(GetParam()), "-clock 48000 -s " + std::to_string(row.step));
    Samples sine(40 * kBlock);
    for (std::size_t t = 0; t < sine.size(); ++t)
        sine[t] = static_cast<int32_t>((1 << 28) * std::sin(2 * M_PI * t / 128));
    const Samples result = stream(sine);
    const Samples settled(result.begin() + 2048, result.end());
    const double wanted = powerAt(settled, row.frequency, 48000);
    for (const double other : {187.5, 281.25, 375.0, 562.5, 750.0}) {
        if (other == row.frequency) continue;
        EXPECT_GT(wanted, 100 * powerAt(settled, other, 48000)) << other << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, ShiftPitch,
                         ::testing::Combine(::testing::ValuesIn(kShifters),
                                            ::testing::Values(PitchRow{0, 375}, PitchRow{-16384, 750},
                                                              PitchRow{-8192, 562.5}, PitchRow{8192, 187.5})),
                         [](const auto& info) {
                             const int32_t step = std::get<1>(info.param).step;
                             return std::string(std::get<0>(info.param) + 10) + "_" +
                                    (step < 0 ? "minus" : "") + std::to_string(std::abs(step));
                         });

// The window lasts 10.7 ms at any clock (512 samples at 48 kHz) as long as both taps fit the input
// ring; faster clocks get the longest window that fits.
struct SpanRow {
    int32_t clock;
    int32_t span;
};

class ShiftSpan : public ShiftTest, public ::testing::WithParamInterface<std::tuple<const char*, SpanRow>> {};

TEST_P(ShiftSpan, FollowsTheClock) {
    const SpanRow& row = std::get<1>(GetParam());
    ZQ_ShiftBase* effect = shifter(std::get<0>(GetParam()));
    EXPECT_EQ(8388608, effect->span.load());
    ASSERT_EQ(ZQ_OK, run("ZQ_Effect %o -clock %i", effect, row.clock));
    EXPECT_EQ(row.span, effect->span.load());
    // Phases as far as the window reaches stay within the rings.
    ASSERT_EQ(ZQ_OK, run("%o -p %i -s %i", effect, row.span - 1, -7));
    stream(noise(2 * kBlock, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, ShiftSpan,
    ::testing::Combine(::testing::ValuesIn(kShifters),
                       ::testing::Values(SpanRow{48000, 8388608}, SpanRow{44100, 7707033},
                                         SpanRow{96000, 16777216}, SpanRow{1, 174}, SpanRow{383953, 67100650},
                                         SpanRow{384000, 67100672}, SpanRow{768000, 67100672},
                                         SpanRow{16777216, 67100672})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param) + 10) + "_" +
               std::to_string(std::get<1>(info.param).clock);
    });

// A step of 16384 stops the sweep, and the compensation delay, one window over 1 - step / 16384,
// would divide by zero: Shift refuses it; Nshift, which has no compensation, takes it.
struct StepRow {
    const char* className;
    const char* option;
    const char* value;
    std::string answer;  // from 0
    bool refused;
};

void PrintTo(const StepRow& row, std::ostream* os) {
    *os << row.className << " -" << row.option << " " << row.value;
}

class ShiftOption : public ShiftTest, public ::testing::WithParamInterface<StepRow> {};

TEST_P(ShiftOption, SetsOrRefuses) {
    const StepRow& row = GetParam();
    ZQ_ShiftBase* effect = shifter(row.className, "-clock 48000");
    const std::string option = std::string(" -") + row.option;
    const std::string head = std::string(row.className) + " " + handleOf(effect);
    const ConsoleAnswer set = consoleLine(head + option + " " + row.value);
    if (row.refused) {
        EXPECT_EQ(ZQ_ERROR_COMMAND_NOT_PARAM, set.code);
        EXPECT_THAT(set.printed, HasSubstr(std::string("spcpp: param '") + row.option + "': "));
    } else {
        EXPECT_EQ(ZQ_OK, set.code);
        EXPECT_EQ("", set.printed);
    }
    EXPECT_EQ(row.answer, consoleLine(head + option).answer);
    stream(noise(2 * kBlock, 2));
}

INSTANTIATE_TEST_SUITE_P(Values, ShiftOption,
                         ::testing::Values(StepRow{"ZQ_Effect_Shift", "s", "16384", "0", true},
                                           StepRow{"ZQ_Effect_Shift", "s", "16384.5", "0", true},
                                           StepRow{"ZQ_Effect_Shift", "s", "16383", "16383", false},
                                           StepRow{"ZQ_Effect_Shift", "s", "16385", "16385", false},
                                           StepRow{"ZQ_Effect_Shift", "s", "-16384.7", "-16384", false},
                                           StepRow{"ZQ_Effect_Shift", "s", "2.9", "2", false},
                                           StepRow{"ZQ_Effect_Shift", "s", "1e30", "0", true},
                                           StepRow{"ZQ_Effect_Shift", "s", "fast", "0", true},
                                           StepRow{"ZQ_Effect_Nshift", "s", "16384", "16384", false},
                                           StepRow{"ZQ_Effect_Nshift", "s", "-2147483648", "-2147483648",
                                                   false},
                                           StepRow{"ZQ_Effect_Shift", "p", "100.9", "100", false},
                                           StepRow{"ZQ_Effect_Nshift", "p", "-5", "-5", false},
                                           StepRow{"ZQ_Effect_Nshift", "p", "nan", "0", true}));

// Phases and steps from anywhere in 32 bits come back into the window after one sample, and the
// output stays within the sample range (the compensation's feedback is held at its limits).
struct ExtremeRow {
    int32_t phase;
    int32_t step;
};

class ShiftExtreme : public ShiftTest,
                     public ::testing::WithParamInterface<std::tuple<const char*, ExtremeRow>> {};

TEST_P(ShiftExtreme, PhaseReturnsIntoTheWindow) {
    const ExtremeRow& row = std::get<1>(GetParam());
    ZQ_ShiftBase* effect = shifter(std::get<0>(GetParam()), "-clock 44100");
    effect->phase = row.phase;
    effect->step = row.step;
    Samples loud(8 * kBlock);
    for (std::size_t t = 0; t < loud.size(); ++t) loud[t] = t % 7 < 3 ? INT32_MAX : INT32_MIN;
    stream(loud);
    const int32_t phase = askInt("%o -p", effect);
    EXPECT_GE(phase, 0);
    EXPECT_LT(phase, 7707033);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ShiftExtreme,
    ::testing::Combine(::testing::ValuesIn(kShifters),
                       ::testing::Values(ExtremeRow{INT32_MAX, INT32_MAX}, ExtremeRow{INT32_MIN, INT32_MIN},
                                         ExtremeRow{INT32_MAX, INT32_MIN}, ExtremeRow{-1, -7707034},
                                         ExtremeRow{0, 7707033}, ExtremeRow{0, 16383}, ExtremeRow{0, 40000},
                                         ExtremeRow{0, -100})));

// Reset clears both rings, so what follows starts from silence; positions are kept.
TEST_P(EachShifter, ResetClearsTheRings) {
    ZQ_ShiftBase* effect = shifter(GetParam(), "-clock 48000 -s -5000");
    stream(noise(8 * kBlock, 4));
    Samples silence(6 * kBlock, 0);
    EXPECT_NE(Samples(6 * kBlock, 0), stream(silence));  // the history was still sounding
    stream(noise(8 * kBlock, 4));
    const uint32_t writePos = effect->writePos;
    pipe->reset();
    EXPECT_EQ(writePos, effect->writePos);
    EXPECT_THAT(stream(silence), Each(0));
}

// Switched off, a shifter renders its last block into the planes of the crossfade: the output's
// primary plane keeps the unprocessed signal for the next steady reader to blend into.
TEST_P(EachShifter, FadesOutThroughTheSecondaryPlane) {
    ZQ_ShiftBase* effect = shifter(GetParam(), "-clock 48000");
    const Samples signal = noise(4 * kBlock, 6);
    stream(signal);
    ASSERT_EQ(ZQ_OK, run("ZQ_Effect %o -on 0", effect));
    fill(in->primary, Samples(kBlock, 0));
    fill(out->primary, Samples(kBlock, 123));
    pipe->process();
    EXPECT_THAT(primaryOf(out), Each(123));
    // Delayed by one window: the signal's samples from 512 before.
    Samples expected(signal.begin() + 4 * kBlock - 512, signal.begin() + 5 * kBlock - 512);
    if (std::string(GetParam()) == "ZQ_Effect_Nshift")
        for (int32_t& x : expected) x = withoutLowBits(x);
    EXPECT_EQ(expected, secondaryOf(out));
}

INSTANTIATE_TEST_SUITE_P(Shifters, EachShifter, ::testing::ValuesIn(kShifters),
                         [](const auto& info) { return std::string(info.param + 10); });

}  // namespace
