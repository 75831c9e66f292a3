// The generators: white noise and the hold-then-decay envelope.
#include <climits>
#include <cmath>
#include <set>
#include <string>

#include "LibraryFixture.h"
#include "ZQ/Gener/Exp.h"
#include "ZQ/Gener/White.h"

namespace {

using ::testing::Each;
using ::testing::ElementsAreArray;
using ::testing::FloatEq;

constexpr int32_t kLevel = 33554432;

TEST_F(LibraryTest, GenerIsNotMadeByCommandButAddressesItsMembers) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(ZQ_ERROR_COMMAND_NOT_FOUND, run("ZQ_Gener -on 0"));
    testing::internal::GetCapturedStdout();
    auto* white = make<ZQ_Effect>("ZQ_Gener_White");
    EXPECT_EQ(0, askInt("ZQ_Gener %o -on 0 -on", white));
}

TEST_F(LibraryTest, WhiteNoiseSpansFullScaleInSteps) {
    buildPipe(4096);
    make<ZQ_Effect>("ZQ_Gener_White -o %o -mode add", out);
    std::set<int32_t> values;
    int32_t lowest = INT_MAX, highest = INT_MIN;
    for (int block = 0; block < 4; ++block) {
        fill(out->primary, Samples(4096, 1));  // overwritten whatever the mode
        pipe->process();
        for (const int32_t v : primaryOf(out)) {
            ASSERT_EQ(0, v % 65536) << v;
            values.insert(v);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    EXPECT_GE(lowest, -1073741824);
    EXPECT_LE(highest, 1073676288);
    // 16384 draws from 32768 values: a uniform source leaves few out of the extremes and hits
    // about 12900 different values.
    EXPECT_LT(lowest, -1073741824 + 64 * 65536);
    EXPECT_GT(highest, 1073676288 - 64 * 65536);
    EXPECT_GT(values.size(), 12000u);
}

TEST_F(LibraryTest, WhiteNoiseDiffersFromBlockToBlock) {
    buildPipe(64);
    make<ZQ_Effect>("ZQ_Gener_White -o %o", out);
    pipe->process();
    const Samples first = primaryOf(out);
    pipe->process();
    EXPECT_NE(first, primaryOf(out));
}

class ExpTest : public LibraryTest {
protected:
    ZQ_Gener_Exp* envelope(int32_t blockLength, const char* options) {
        buildPipe(blockLength);
        const std::string command = std::string("ZQ_Gener_Exp -o %o ") + options;
        return make<ZQ_Gener_Exp>(command.c_str(), out);
    }
    // The next `n` samples, over as many blocks as that takes.
    Samples samplesOf(int32_t n) {
        Samples all;
        while (static_cast<int32_t>(all.size()) < n) {
            pipe->process();
            const Samples block = primaryOf(out);
            all.insert(all.end(), block.begin(), block.end());
        }
        all.resize(n);
        return all;
    }
};

TEST_F(ExpTest, HoldsThenDecays) {
    ZQ_Gener_Exp* exp = envelope(4800, "-clock 48000 -beg 0.5 -time 0.1 -mode sub");
    const Samples all = samplesOf(28801);
    // t <= 0.5 s for the first 24001 samples.
    EXPECT_THAT(Samples(all.begin(), all.begin() + 24001), Each(kLevel));
    EXPECT_LT(all[24001], kLevel);
    EXPECT_GT(all[24001], kLevel - kLevel / 1000);
    EXPECT_EQ(12343985, all[28800]);  // t = 0.6 s: 2^25 / e
    for (std::size_t i = 24001; i < all.size(); ++i) ASSERT_LE(all[i], all[i - 1]) << i;
    EXPECT_EQ(7 * 4800, exp->elapsed);  // whole blocks
}

TEST_F(ExpTest, SwitchedOffAndOnRestartsFromTheTop) {
    ZQ_Gener_Exp* exp = envelope(480, "-clock 48000 -beg 0 -time 0.001");
    samplesOf(960);
    ASSERT_LT(out->primary[0], kLevel / 2);
    ASSERT_EQ(ZQ_OK, run("ZQ_Effect %o -on 0", exp));
    pipe->process();  // fading out
    EXPECT_EQ(0, exp->elapsed);
    pipe->process();  // off
    EXPECT_EQ(0, exp->elapsed);
    ASSERT_EQ(ZQ_OK, run("ZQ_Effect %o -on 1", exp));
    pipe->process();  // fading in: the envelope is rendered into the secondary plane
    EXPECT_EQ(kLevel, out->secondary[0]);
    EXPECT_EQ(480, exp->elapsed);
}

TEST_F(ExpTest, PipeResetRestartsIt) {
    ZQ_Gener_Exp* exp = envelope(100, "-clock 48000 -time 0.001");
    samplesOf(300);
    pipe->reset();
    EXPECT_EQ(0, exp->elapsed);
    EXPECT_EQ(kLevel, samplesOf(1)[0]);
}

// Settings whose arithmetic would divide by zero or leave the 0 .. 1 range.
struct ExpRow {
    const char* label;
    const char* options;
    Samples first;  // the first four samples
};

void PrintTo(const ExpRow& row, std::ostream* os) { *os << row.label; }

class ExpLimits : public ExpTest, public ::testing::WithParamInterface<ExpRow> {};

TEST_P(ExpLimits, GiveDefinedSamples) {
    envelope(4, GetParam().options);
    EXPECT_THAT(samplesOf(4), ElementsAreArray(GetParam().first));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ExpLimits,
    ::testing::Values(
        // Without a clock no time passes: the envelope stays at its start.
        ExpRow{"NoClockHolds", "-beg 0 -time 0.1", {kLevel, kLevel, kLevel, kLevel}},
        // No decay time ends the envelope at once when the hold is over.
        ExpRow{"DecayZeroDropsAfterTheHold", "-clock 4 -beg 0.5 -time 0", {kLevel, kLevel, kLevel, 0}},
        ExpRow{"NegativeDecayDropsToo", "-clock 4 -beg 0.25 -time -1", {kLevel, kLevel, 0, 0}},
        // Decaying from before the reset.
        ExpRow{"NegativeHold", "-clock 1 -beg -1 -time 1", {12343985, 4541098, 1670576, 614570}},
        ExpRow{"HoldThenDecay", "-clock 4 -beg 0.5 -time 1", {kLevel, kLevel, kLevel, 26132217}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ExpTest, ElapsedStopsAtTheLimit) {
    ZQ_Gener_Exp* exp = envelope(4, "-clock 48000 -beg 1 -time 1");
    exp->elapsed = INT_MAX - 2;
    EXPECT_THAT(samplesOf(4), Each(0));
    EXPECT_EQ(INT_MAX, exp->elapsed);
}

TEST_F(ExpTest, OptionsAreReported) {
    ZQ_Gener_Exp* exp = envelope(4, "-beg 2 -time 0.25");
    float hold = 0, decay = 0;
    ASSERT_EQ(ZQ_OK, run("%o -beg -time", exp, &hold, &decay));
    EXPECT_THAT(hold, FloatEq(2.0f));
    EXPECT_THAT(decay, FloatEq(0.25f));
    EXPECT_EQ(out, askObject("%o -o", exp));
}

}  // namespace
