// The frequency multipliers: repeated periods read k samples at a time, their delays, crossing
// filter, mirrored repetitions, output modes and the factors they refuse.
#include <cctype>
#include <cstdint>
#include <string>

#include "ConsoleLine.h"
#include "StreamFixture.h"
#include "ZQ/Effect/Freqmul.h"

namespace {

using ::testing::Each;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

constexpr int32_t kBlock = 256;
constexpr int32_t kClock = 48000;  // 20 ms of latency are 960 samples

class FreqmulTest : public StreamFixture<kBlock> {
protected:
    template <class Effect>
    Effect* multiplier(const char* className, int32_t k, int32_t clock) {
        const std::string command = std::string(className) + " -i %o -o %o -k %i -clock %i";
        return make<Effect>(command.c_str(), in, out, k, clock);
    }
};

// Factor 1 repeats nothing: both are pure delays, of the latency plus one block and one sample for
// Freqmul (it reads a block behind) and of the latency and one sample for Nefreqmul.
struct DelayRow {
    const char* className;
    std::size_t delay;
};

class MultiplierDelay : public FreqmulTest, public ::testing::WithParamInterface<DelayRow> {};

TEST_P(MultiplierDelay, FactorOneIsAPureDelay) {
    const DelayRow& row = GetParam();
    make<ZQ_Effect>((std::string(row.className) + " -i %o -o %o -k 1 -clock %i").c_str(), in, out, kClock);
    const Samples signal = noise(16 * kBlock, 7);
    const Samples result = stream(signal);
    Samples expected(row.delay, 0);
    expected.insert(expected.end(), signal.begin(), signal.end() - row.delay);
    EXPECT_EQ(expected, result);
}

INSTANTIATE_TEST_SUITE_P(Multipliers, MultiplierDelay,
                         ::testing::Values(DelayRow{"ZQ_Effect_Freqmul", 960 + kBlock + 1},
                                           DelayRow{"ZQ_Effect_Nefreqmul", 960 + 1}),
                         [](const auto& info) { return std::string(info.param.className + 10); });

// Runs of equal samples in `s`, the first and last (cut by the ends) left out.
std::vector<std::size_t> innerRuns(const Samples& s) {
    std::vector<std::size_t> runs;
    std::size_t start = 0;
    for (std::size_t i = 1; i <= s.size(); ++i) {
        if (i == s.size() || s[i] != s[i - 1]) {
            if (start > 0 && i < s.size()) runs.push_back(i - start);
            start = i;
        }
    }
    return runs;
}

Samples squareWave(std::size_t n, std::size_t period, int32_t level) {
    Samples s(n);
    for (std::size_t i = 0; i < n; ++i) s[i] = i % period < period / 2 ? level : -level;
    return s;
}

TEST_F(FreqmulTest, FactorTwoHalvesTheSquareWavesPeriod) {
    multiplier<ZQ_Effect_Freqmul>("ZQ_Effect_Freqmul", 2, kClock);
    const Samples result = stream(squareWave(40 * kBlock, 100, 1 << 28));
    // After the first blocks: half periods of 25 samples, at both levels.
    const Samples settled(result.end() - 4 * kBlock, result.end());
    EXPECT_THAT(innerRuns(settled), Each(25u));
    EXPECT_EQ(*std::max_element(settled.begin(), settled.end()), 1 << 28);
    EXPECT_EQ(*std::min_element(settled.begin(), settled.end()), -(1 << 28));
}

TEST_F(FreqmulTest, FactorThreeOnTheSquareWave) {
    multiplier<ZQ_Effect_Freqmul>("ZQ_Effect_Freqmul", 3, kClock);
    const Samples result = stream(squareWave(40 * kBlock, 120, 1 << 28));
    EXPECT_THAT(innerRuns(Samples(result.end() - 4 * kBlock, result.end())), Each(20u));
}

TEST_F(FreqmulTest, ASignalThatNeverCrossesUpwardsIsNotMultiplied) {
    auto* freqmul = multiplier<ZQ_Effect_Freqmul>("ZQ_Effect_Freqmul", 2, kClock);
    const Samples signal(80 * kBlock, -1000);  // below zero from the start, so no crossing at all
    const Samples result = stream(signal);
    // No period was repeated: the ring took exactly one sample per input sample.
    EXPECT_EQ(signal.size() % ZQ_Effect_Freqmul::kRingSize, freqmul->writePos);
    EXPECT_EQ(0u, freqmul->periodStart);
    // Silence while the reading is behind the first samples, then the level itself.
    EXPECT_THAT(Samples(result.begin(), result.begin() + 2 * kBlock), Each(0));
    EXPECT_THAT(Samples(result.end() - kBlock, result.end()), Each(-1000));
}

TEST_F(FreqmulTest, FreqmulKeepsItsRingAcrossResets) {
    auto* freqmul = multiplier<ZQ_Effect_Freqmul>("ZQ_Effect_Freqmul", 2, kClock);
    stream(noise(4 * kBlock, 3));
    const Samples ring(freqmul->ring, freqmul->ring + ZQ_Effect_Freqmul::kRingSize);
    const uint32_t writePos = freqmul->writePos, readPos = freqmul->readPos;
    pipe->reset();
    EXPECT_EQ(ring, Samples(freqmul->ring, freqmul->ring + ZQ_Effect_Freqmul::kRingSize));
    EXPECT_EQ(writePos, freqmul->writePos);
    EXPECT_EQ(readPos, freqmul->readPos);
}

TEST_F(FreqmulTest, NefreqmulResetClearsRingAndSlopeButKeepsPositions) {
    auto* nefreqmul = multiplier<ZQ_Effect_Nefreqmul>("ZQ_Effect_Nefreqmul", 2, kClock);
    stream(squareWave(8 * kBlock, 100, 1 << 20));
    ASSERT_GT(nefreqmul->averageSlope, 0.0);
    const uint32_t writePos = nefreqmul->writePos;
    pipe->reset();
    EXPECT_THAT(Samples(nefreqmul->ring, nefreqmul->ring + ZQ_Effect_Nefreqmul::kRingSize), Each(0));
    EXPECT_EQ(0.0, nefreqmul->averageSlope);
    EXPECT_EQ(writePos, nefreqmul->writePos);
}

// Repetitions worked by hand. Without a clock every crossing is taken (any period is longer than no
// latency). The input -1 (the initial previous sample), 4, 6, -2, 30 has crossings at 4 (a period of
// the single ring sample 0) and at 30 (the period 4, 6, -2, whose crossing level doubled is 28).
// Mirrored, that period is 30, 22, 24; leaned by 28 j / 3 it becomes 30, 13, 6; blended back towards
// the forward period, (j a + (3 - j) m) / 3 gives 30, 16 (50/3) and 6 (20/3).
struct RepetitionRow {
    int32_t k;
    Samples ring;  // from index 1, after the four samples
};

class NefreqmulRepetition : public FreqmulTest, public ::testing::WithParamInterface<RepetitionRow> {};

TEST_P(NefreqmulRepetition, MirrorsLeansAndBlendsThePeriod) {
    const RepetitionRow& row = GetParam();
    ASSERT_EQ(ZQ_OK, run("ZQ_Soundpipe %o -bl 4", pipe));
    auto* nefreqmul = make<ZQ_Effect_Nefreqmul>("ZQ_Effect_Nefreqmul -i %o -o %o -k %i", in, out, row.k);
    fill(in->primary, {4, 6, -2, 30});
    pipe->process();
    EXPECT_EQ(row.ring, Samples(nefreqmul->ring + 1, nefreqmul->ring + 1 + row.ring.size()));
    EXPECT_EQ(row.ring.size(), nefreqmul->writePos);
    EXPECT_EQ(30, nefreqmul->previous);
}

INSTANTIATE_TEST_SUITE_P(
    Factors, NefreqmulRepetition,
    ::testing::Values(RepetitionRow{1, {4, 6, -2, 30}},                             // no repetition
                      RepetitionRow{2, {3, 4, 6, -2, 30, 16, 6, 30}},               // blended only
                      RepetitionRow{3, {3, 0, 4, 6, -2, 30, 13, 6, 4, 6, -2, 30}},  // leaned, forward
                      RepetitionRow{4, {3, 0, 3, 4, 6, -2, 30, 13, 6, 4, 6, -2, 30, 16, 6, 30}}),
    [](const auto& info) { return std::to_string(info.param.k) + "_times"; });

TEST_F(FreqmulTest, FreqmulRepeatsPeriodsPlainly) {
    ASSERT_EQ(ZQ_OK, run("ZQ_Soundpipe %o -bl 4", pipe));
    auto* freqmul = make<ZQ_Effect_Freqmul>("ZQ_Effect_Freqmul -i %o -o %o -k 3", in, out);
    fill(in->primary, {4, 6, -2, 30});
    pipe->process();
    const Samples expected{0, 0, 4, 6, -2, 4, 6, -2, 4, 6, -2, 30};
    EXPECT_EQ(expected, Samples(freqmul->ring + 1, freqmul->ring + 1 + expected.size()));
}

// A crossing is taken when its slope lies within accept .. 1 times the running average. The first
// crossing (-1 to 4999, slope 5000) is always taken and makes the average 0.3 * 5000 = 1500.
struct CrossingRow {
    const char* settings;
    int32_t slope;  // of the second crossing, from -1
    bool taken;
};

void PrintTo(const CrossingRow& row, std::ostream* os) { *os << row.settings << " slope " << row.slope; }

class NefreqmulCrossing : public FreqmulTest, public ::testing::WithParamInterface<CrossingRow> {};

TEST_P(NefreqmulCrossing, TakesSlopesNearTheAverage) {
    const CrossingRow& row = GetParam();
    ASSERT_EQ(ZQ_OK, run("ZQ_Soundpipe %o -bl 8", pipe));
    auto* nefreqmul = make<ZQ_Effect_Nefreqmul>(
        (std::string("ZQ_Effect_Nefreqmul -i %o -o %o -k 2 -clock 48000") + row.settings).c_str(), in, out);
    fill(in->primary, {4999, 10, -1, row.slope - 1, 5, 6, 7, 8});
    pipe->process();
    // The first crossing repeats one sample; a second one taken repeats its period of 3.
    EXPECT_EQ(row.taken ? 8u + 1u + 3u : 8u + 1u, nefreqmul->writePos);
}

INSTANTIATE_TEST_SUITE_P(Slopes, NefreqmulCrossing,
                         ::testing::Values(CrossingRow{"", 850, false}, CrossingRow{"", 950, true},
                                           CrossingRow{"", 1450, true}, CrossingRow{"", 1550, false},
                                           CrossingRow{" -rand 0.5", 800, true},
                                           CrossingRow{" -rand 0.5", 700, false},
                                           CrossingRow{" -stab 0.5", 1550, true},  // average 2500
                                           CrossingRow{" -stab 0.5", 1400, false}));

TEST_F(FreqmulTest, NefreqmulTakesAnyCrossingAfterAPeriodLongerThanTheLatency) {
    ASSERT_EQ(ZQ_OK, run("ZQ_Soundpipe %o -bl 32", pipe));
    // At 1000 Hz the latency is 20 samples; the second crossing's slope is far above the average.
    auto* nefreqmul = make<ZQ_Effect_Nefreqmul>("ZQ_Effect_Nefreqmul -i %o -o %o -k 2 -clock 1000", in, out);
    Samples signal(32, 5);
    signal[0] = 4999;
    signal[29] = -1;
    signal[30] = 1000000;  // a period of 30 samples
    fill(in->primary, signal);
    pipe->process();
    EXPECT_EQ(32u + 1u + 30u, nefreqmul->writePos);
}

// Only "set" and "add" write; the other modes leave the output as it was.
struct ModeRow {
    const char* mode;
    bool writes;
    bool adds;
};

class NefreqmulMode : public FreqmulTest, public ::testing::WithParamInterface<ModeRow> {};

TEST_P(NefreqmulMode, WritesOnlyForSetAndAdd) {
    const ModeRow& row = GetParam();
    ZQ_Buffer* reference = makeBuffer();
    make<ZQ_Effect>("ZQ_Effect_Nefreqmul -i %o -o %o -k 2 -clock 48000", in, reference);
    make<ZQ_Effect>("ZQ_Effect_Nefreqmul -i %o -o %o -k 2 -clock 48000 -mode %s", in, out, row.mode);
    const Samples signal = squareWave(12 * kBlock, 90, 1 << 29);
    const Samples before(kBlock, 0x7FFFFF00);
    for (std::size_t at = 0; at < signal.size(); at += kBlock) {
        std::copy(signal.begin() + at, signal.begin() + at + kBlock, in->primary);
        fill(out->primary, before);
        pipe->process();
        Samples expected = before;
        if (row.writes) {
            for (int32_t i = 0; i < kBlock; ++i) {
                const uint32_t base = row.adds ? static_cast<uint32_t>(before[i]) : 0u;
                expected[i] = static_cast<int32_t>(base + static_cast<uint32_t>(reference->primary[i]));
            }
        }
        ASSERT_EQ(expected, primaryOf(out)) << "block at " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, NefreqmulMode,
                         ::testing::Values(ModeRow{"set", true, false}, ModeRow{"add", true, true},
                                           ModeRow{"sub", false, false}, ModeRow{"stn", false, false},
                                           ModeRow{"adn", false, false}, ModeRow{"sbn", false, false}),
                         [](const auto& info) { return std::string(info.param.mode); });

TEST_F(FreqmulTest, MultipliersWriteThePrimaryPlaneOutsideTheCrossfade) {
    auto* freqmul = multiplier<ZQ_Effect_Freqmul>("ZQ_Effect_Freqmul", 1, kClock);
    const Samples signal = noise(8 * kBlock, 11);
    stream(signal);
    ASSERT_EQ(ZQ_OK, run("ZQ_Effect %o -on 0", freqmul));
    std::copy(signal.begin(), signal.begin() + kBlock, in->primary);
    fill(out->secondary, Samples(kBlock, 77));
    pipe->process();  // the fade-out block: the result still lands in the primary plane
    EXPECT_THAT(secondaryOf(out), Each(77));
    EXPECT_EQ(Samples(signal.begin() + 8 * kBlock - 960 - kBlock - 1, signal.begin() + 8 * kBlock - 960 - 1),
              primaryOf(out));
}

// An output buffer shorter than the block gets the samples that fit, and the reading moves on by
// the whole block: the first samples of every block are those a full output gets.
TEST_F(FreqmulTest, ShortOutputGetsWhatFits) {
    ZQ_Buffer* shortOut = makeBuffer(100);
    ZQ_Buffer* fullOut = makeBuffer(kBlock);
    for (const char* className : {"ZQ_Effect_Freqmul", "ZQ_Effect_Nefreqmul"}) {
        const std::string command = std::string(className) + " -i %o -o %o -k 3 -clock 44100";
        make<ZQ_Effect>(command.c_str(), in, shortOut);
        make<ZQ_Effect>(command.c_str(), in, fullOut);
        const Samples signal = squareWave(12 * kBlock, 64, 1 << 27);
        for (std::size_t at = 0; at < signal.size(); at += kBlock) {
            std::copy(signal.begin() + at, signal.begin() + at + kBlock, in->primary);
            pipe->process();
            ASSERT_EQ(Samples(fullOut->primary, fullOut->primary + 100), primaryOf(shortOut)) << className;
        }
    }
}

// Factors are whole numbers from 1 to 64: 0 and below would repeat each period about 2^32 times, and
// large ones stall the audio thread. A refused value fails the command, says why and keeps the factor.
struct FactorRow {
    const char* value;
    int32_t stored;  // what -k answers afterwards, from 2
    bool refused;
};

class MultiplierFactor : public FreqmulTest,
                         public ::testing::WithParamInterface<std::tuple<const char*, FactorRow>> {};

TEST_P(MultiplierFactor, TakesOneToSixtyFour) {
    const std::string className = std::get<0>(GetParam());
    const FactorRow& row = std::get<1>(GetParam());
    ZQ_Effect* effect = make<ZQ_Effect>((className + " -i %o -o %o -clock 48000").c_str(), in, out);
    const std::string head = className + " " + handleOf(effect);
    const ConsoleAnswer set = consoleLine(head + " -k " + row.value);
    if (row.refused) {
        EXPECT_EQ(ZQ_ERROR_COMMAND_NOT_PARAM, set.code);
        EXPECT_THAT(set.printed, HasSubstr("spcpp: param 'k': the factor is a whole number from 1 to 64\n"));
    } else {
        EXPECT_EQ(ZQ_OK, set.code);
        EXPECT_EQ("", set.printed);
    }
    EXPECT_EQ(std::to_string(row.stored), consoleLine(head + " -k").answer);
    // The pipe runs on whatever was refused.
    fill(in->primary, squareWave(kBlock, 10, 1 << 20));
    pipe->process();
}

INSTANTIATE_TEST_SUITE_P(
    Values, MultiplierFactor,
    ::testing::Combine(::testing::Values("ZQ_Effect_Freqmul", "ZQ_Effect_Nefreqmul"),
                       ::testing::Values(FactorRow{"3", 3, false}, FactorRow{"2.9", 2, false},
                                         FactorRow{"1", 1, false}, FactorRow{"64", 64, false},
                                         FactorRow{"64.5", 64, false}, FactorRow{"0", 2, true},
                                         FactorRow{"0.5", 2, true}, FactorRow{"-1", 2, true},
                                         FactorRow{"65", 2, true}, FactorRow{"2147483647", 2, true},
                                         FactorRow{"1e30", 2, true}, FactorRow{"twice", 2, true})),
    [](const auto& info) {
        std::string name = std::string(std::get<0>(info.param) + 10) + "_";
        for (const char* c = std::get<1>(info.param).value; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_F(FreqmulTest, NefreqmulSettingsAreReportedAsFloats) {
    ZQ_Effect* effect = make<ZQ_Effect>("ZQ_Effect_Nefreqmul");
    const std::string head = "ZQ_Effect_Nefreqmul " + handleOf(effect);
    EXPECT_EQ("0.600000 0.700000", consoleLine(head + " -rand -stab").answer);
    EXPECT_EQ("0.500000 1.000000", consoleLine(head + " -rand 0.5 -rand -stab 1 -stab").answer);
    const ConsoleAnswer text = consoleLine(head + " -rand often");
    EXPECT_EQ(ZQ_ERROR_COMMAND_NOT_PARAM, text.code);
    EXPECT_THAT(text.printed, HasSubstr("spcpp: param 'rand': the value is a number\n"));
    EXPECT_EQ("0.500000", consoleLine(head + " -rand").answer);
    EXPECT_EQ("2", consoleLine(head + " -k").answer);
}

}  // namespace
