// The rectifier and envelope follower.
#include <climits>
#include <cmath>
#include <string>

#include "LibraryFixture.h"
#include "ZQ/Effect/Ampdet.h"

namespace {

using ::testing::ElementsAreArray;
using ::testing::FloatEq;

// Runs ZQ_Effect_Ampdet on short blocks and compares the rectified signal, the envelope and the
// stored factors with exact integers. AmpdetTest builds a pipe for eight samples and one extra
// buffer; a test then makes the effect with the outputs it wants, blockOf runs the input and
// returns the main output, and primaryOf reads what that same run left in the extra buffer. The
// envelope lives in the effect and carries over from block to block until a reset. AmpdetFactor
// builds no pipe, as the factors follow from the options alone.
constexpr int32_t kHalf = 536870912;
// At 44100 Hz, attack at 1000 Hz and release at 100 Hz.
const Samples kInput{kHalf, kHalf, kHalf, -kHalf, 0, 0, INT_MIN, INT_MAX};
const Samples kRectified{kHalf, kHalf, kHalf, kHalf, 0, 0, INT_MIN, INT_MAX};  // -2^31 stays
// Each step adds (level - envelope) * factor / 2^31, with the attack factor while rising and the
// release factor while falling. The first is 536870912 * 267808349 / 2^31 = 66952087; the fifth
// falls from 221746715 to 218631740. INT_MIN still raises the envelope, although its rectified
// value is negative.
const Samples kEnvelope{66952087,  125554714, 176849126, 221746715,
                        218631740, 215560523, 456486754, 667367561};

class AmpdetTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        buildPipe(8);
        rectified = makeBuffer();
    }
    ZQ_Buffer* rectified = nullptr;
};

TEST_F(AmpdetTest, RectifiesAndFollowsTheEnvelope) {
    auto* ampdet = make<ZQ_Effect_Ampdet>("ZQ_Effect_Ampdet -i %o -o %o -a %o -clock 44100 -f1 1000 -f2 100",
                                          in, out, rectified);
    EXPECT_EQ(267808349, ampdet->attack.load());
    EXPECT_EQ(30166655, ampdet->release.load());
    EXPECT_THAT(blockOf(kInput), ElementsAreArray(kEnvelope));
    EXPECT_THAT(primaryOf(rectified), ElementsAreArray(kRectified));
    EXPECT_EQ(kEnvelope.back(), ampdet->envelope);
}

TEST_F(AmpdetTest, EnvelopeHonoursTheModeAndTheRectifiedSignalDoesNot) {
    make<ZQ_Effect>("ZQ_Effect_Ampdet -i %o -o %o -a %o -clock 44100 -f1 1000 -f2 100 -mode stn", in, out,
                    rectified);
    Samples negated;
    for (const int32_t e : kEnvelope) negated.push_back(-e);
    EXPECT_THAT(blockOf(kInput), ElementsAreArray(negated));
    EXPECT_THAT(primaryOf(rectified), ElementsAreArray(kRectified));
}

TEST_F(AmpdetTest, WithoutAnOutputOnlyRectifies) {
    auto* ampdet =
        make<ZQ_Effect_Ampdet>("ZQ_Effect_Ampdet -i %o -a %o -clock 44100 -f1 1000", in, rectified);
    // The 3s mark the output: blockOf returns them unchanged only if the effect writes nothing
    // there.
    fill(out->primary, Samples(8, 3));
    EXPECT_THAT(blockOf(kInput), ElementsAreArray(Samples(8, 3)));
    EXPECT_THAT(primaryOf(rectified), ElementsAreArray(kRectified));
    EXPECT_EQ(0, ampdet->envelope);  // not followed
}

TEST_F(AmpdetTest, WithoutARectifiedBufferFollowsAlone) {
    make<ZQ_Effect>("ZQ_Effect_Ampdet -i %o -o %o -clock 44100 -f1 1000 -f2 100", in, out);
    EXPECT_THAT(blockOf(kInput), ElementsAreArray(kEnvelope));
}

// The second 1000 also gives 999: the remaining step of 1, times a factor below 1.0, rounds down
// to 0.
TEST_F(AmpdetTest, ZeroFrequenciesFollowAtOnce) {
    auto* ampdet = make<ZQ_Effect_Ampdet>("ZQ_Effect_Ampdet -i %o -o %o -clock 44100 -f1 0 -f2 0", in, out);
    EXPECT_EQ(INT_MAX, ampdet->attack.load());
    EXPECT_EQ(INT_MAX, ampdet->release.load());
    // A factor just below 1.0 leaves the envelope one short of a rising input; falling, the product
    // rounds down and lands on the input.
    EXPECT_THAT(blockOf({100, 50, -7, 0, 1000, 1000, 0, 0}),
                ElementsAreArray({99, 50, 7, 0, 999, 999, 0, 0}));
}

// The first block leaves the envelope at 667367561, so the second matches only if the reset clears
// it.
TEST_F(AmpdetTest, ResetRestartsTheEnvelopeFromZero) {
    auto* ampdet =
        make<ZQ_Effect_Ampdet>("ZQ_Effect_Ampdet -i %o -o %o -clock 44100 -f1 1000 -f2 100", in, out);
    blockOf(kInput);
    pipe->reset();
    EXPECT_EQ(0, ampdet->envelope);
    EXPECT_THAT(blockOf(kInput), ElementsAreArray(kEnvelope));
}

// Factors for attack and release: recomputed by -f1, -f2 and -clock; held within 32 bits.
struct FactorRow {
    const char* label;
    const char* options;
    int32_t attack;
    int32_t release;
};

void PrintTo(const FactorRow& row, std::ostream* os) { *os << row.label; }

class AmpdetFactor : public LibraryTest, public ::testing::WithParamInterface<FactorRow> {};

TEST_P(AmpdetFactor, IsComputedFromFrequencyAndClock) {
    const std::string command = std::string("ZQ_Effect_Ampdet ") + GetParam().options;
    auto* ampdet = make<ZQ_Effect_Ampdet>(command.c_str());
    EXPECT_EQ(GetParam().attack, ampdet->attack.load());
    EXPECT_EQ(GetParam().release, ampdet->release.load());
}

// The finite factors fit 2^31 * w / (1 + w) with w = 2 * pi * f / clock: 10 Hz at 44100 gives w =
// 0.00142476 and 3055292. A frequency that is zero or not given yields INT_MAX, but without a
// clock both factors stay 0.
INSTANTIATE_TEST_SUITE_P(
    Settings, AmpdetFactor,
    ::testing::Values(FactorRow{"AttackAt10Hz", "-f1 10 -clock 44100", 3055292, 2147483647},
                      FactorRow{"ReleaseZero", "-clock 44100 -f1 10 -f2 0", 3055292, 2147483647},
                      FactorRow{"NoClockNoFactor", "-f1 10 -f2 100", 0, 0},
                      FactorRow{"ClockAfterFrequency", "-f2 100 -clock 44100", 2147483647, 30166655},
                      FactorRow{"HugeFrequencyIsHeld", "-clock 44100 -f1 1e30 -f2 3e38", INT_MAX, INT_MAX}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(AmpdetTest, OptionsAreReported) {
    auto* ampdet =
        make<ZQ_Effect_Ampdet>("ZQ_Effect_Ampdet -i %o -o %o -a %o -f1 12.5 -f2 3", in, out, rectified);
    float f1 = 0, f2 = 0;
    ASSERT_EQ(ZQ_OK, run("%o -f1 -f2", ampdet, &f1, &f2));
    EXPECT_THAT(f1, FloatEq(12.5f));
    EXPECT_THAT(f2, FloatEq(3.0f));
    EXPECT_EQ(rectified, askObject("%o -a", ampdet));
    EXPECT_EQ(in, askObject("%o -i", ampdet));
    EXPECT_EQ(out, askObject("%o -o", ampdet));
    // Destroying the buffer must clear the effect's pointer to it, so that the next process call
    // does not write to freed memory.
    destroy(rectified);
    EXPECT_EQ(nullptr, askObject("%o -a", ampdet));
    EXPECT_EQ(0, pipe->process());
}

}  // namespace
