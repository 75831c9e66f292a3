// The second-order band-pass: its coefficients and impulse response, bit for bit.
#include <climits>
#include <cmath>
#include <string>

#include "LibraryFixture.h"
#include "ZQ/Effect/Bapass.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::FloatEq;

// 1000 Hz, q 0.5 at 44100 Hz, and its response to 2^29 followed by zeros.
const Samples kImpulse{536870912, 0, 0, 0, 0, 0};
const Samples kResponse{51829968, 92701976, 72152259, 54247069, 38804172, 25631362};

class BapassTest : public LibraryTest {
protected:
    ZQ_Effect_Bapass* reference(const char* extra = "") {
        buildPipe(6);
        const std::string command =
            std::string("ZQ_Effect_Bapass -i %o -o %o -clock 44100 -f 1000 -q 0.5") + extra;
        return make<ZQ_Effect_Bapass>(command.c_str(), in, out);
    }
    static void expectCoefficients(const ZQ_Effect_Bapass* b, int32_t c0, int32_t c1, int32_t c2) {
        EXPECT_EQ(c0, b->c0.load());
        EXPECT_EQ(c1, b->c1.load());
        EXPECT_EQ(c2, b->c2.load());
    }
};

TEST_F(BapassTest, ImpulseResponseMatchesReference) {
    ZQ_Effect_Bapass* bapass = reference();
    expectCoefficients(bapass, 227011923, 414639745, 207319872);
    EXPECT_THAT(blockOf(kImpulse), ElementsAreArray(kResponse));
    EXPECT_EQ(kResponse[5], bapass->y1);
    EXPECT_EQ(kResponse[4], bapass->y2);
}

TEST_F(BapassTest, ResponseContinuesAcrossBlocks) {
    ZQ_Effect_Bapass* bapass = reference();
    ASSERT_EQ(ZQ_OK, run("%o -bl 2", pipe));
    Samples joined;
    for (int block = 0; block < 3; ++block) {
        const Samples part = blockOf({kImpulse[2 * block], kImpulse[2 * block + 1]});
        joined.insert(joined.end(), part.begin(), part.end());
    }
    EXPECT_THAT(joined, ElementsAreArray(kResponse));
    EXPECT_EQ(0, bapass->x1);
}

// In mode "stn" the output is the negated response while the state goes on with the response itself.
TEST_F(BapassTest, ModeChangesTheOutputNotTheState) {
    ZQ_Effect_Bapass* bapass = reference(" -mode stn");
    Samples negated;
    for (const int32_t y : kResponse) negated.push_back(-y);
    EXPECT_THAT(blockOf(kImpulse), ElementsAreArray(negated));
    EXPECT_EQ(kResponse[5], bapass->y1);
    EXPECT_EQ(kResponse[4], bapass->y2);
}

TEST_F(BapassTest, ResetStartsFromSilence) {
    ZQ_Effect_Bapass* bapass = reference();
    blockOf(kImpulse);
    pipe->reset();
    EXPECT_EQ(0, bapass->x1 | bapass->x2 | bapass->y1 | bapass->y2);
    EXPECT_THAT(blockOf(kImpulse), ElementsAreArray(kResponse));
}

TEST_F(BapassTest, NewFilterIsSilent) {
    buildPipe(6);
    make<ZQ_Effect>("ZQ_Effect_Bapass -i %o -o %o -clock 44100 -f 1000", in, out);
    EXPECT_THAT(blockOf(kImpulse), ElementsAreArray(Samples(6, 0)));
}

// What leaves the coefficients as they were: a q of 0 or 1 and a frequency of 0.
struct KeepRow {
    const char* label;
    const char* options;
    float q;  // as -q answers it afterwards
};

void PrintTo(const KeepRow& row, std::ostream* os) { *os << row.label; }

class BapassKeeps : public BapassTest, public ::testing::WithParamInterface<KeepRow> {};

TEST_P(BapassKeeps, PreviousCoefficients) {
    ZQ_Effect_Bapass* bapass = reference();
    ASSERT_EQ(ZQ_OK, run((std::string("%o ") + GetParam().options).c_str(), bapass));
    expectCoefficients(bapass, 227011923, 414639745, 207319872);
    float q = -1;
    ASSERT_EQ(ZQ_OK, run("%o -q", bapass, &q));
    EXPECT_THAT(q, FloatEq(GetParam().q));
    EXPECT_THAT(blockOf(kImpulse), ElementsAreArray(kResponse));
}

INSTANTIATE_TEST_SUITE_P(Settings, BapassKeeps,
                         ::testing::Values(KeepRow{"QOne", "-q 1 -f 2000", 1.0f},
                                           KeepRow{"QZero", "-q 0 -f 2000", 0.0f},
                                           KeepRow{"FrequencyZero", "-f 0 -clock 48000", 0.5f}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(BapassTest, CoefficientsFollowEveryInput) {
    auto* bapass = make<ZQ_Effect_Bapass>("ZQ_Effect_Bapass -q 0.5 -f 1000");
    expectCoefficients(bapass, 0, 0, 0);  // no clock yet
    ASSERT_EQ(ZQ_OK, run("%o -clock 44100", bapass));
    expectCoefficients(bapass, 227011923, 414639745, 207319872);
    ASSERT_EQ(ZQ_OK, run("%o -q 0.3", bapass));
    expectCoefficients(bapass, 399512520, 763178496, 381589248);
    ASSERT_EQ(ZQ_OK, run("%o -clock 48000 -q 0.5 -f 5000", bapass));
    expectCoefficients(bapass, 1015579199, 1414128457, 707064228);
    float f = 0;
    ASSERT_EQ(ZQ_OK, run("%o -f", bapass, &f));
    EXPECT_THAT(f, FloatEq(5000.0f));
}

// Where its coefficients fit in 32 bits the filter is stable, up to the highest band: an impulse dies
// away. A clock at which the band's coefficients would not fit keeps those the filter had, and is
// refused.
TEST_F(BapassTest, StaysStableWhereItsCoefficientsFit) {
    buildPipe(4000);
    auto* bapass =
        make<ZQ_Effect_Bapass>("ZQ_Effect_Bapass -i %o -o %o -clock 44100 -q 0.5 -f 9000", in, out);
    expectCoefficients(bapass, 1952763546, 2105569863, 1052784931);  // c1 close to 2^31
    Samples impulse(4000, 0);
    impulse[0] = 536870912;
    const Samples response = blockOf(impulse);
    for (const int32_t y : response) ASSERT_LT(std::abs(static_cast<int64_t>(y)), 1 << 30);
    for (int i = 3900; i < 4000; ++i) EXPECT_LT(std::abs(response[i]), 1000) << i;

    // 9000 Hz is too high for 32000 Hz: the clock is refused, so that no stream runs on silently.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ZQ_ERROR_COMMAND_NOT_PARAM, run("%o -clock 32000", bapass));
    EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::HasSubstr("too high or too wide"));
    expectCoefficients(bapass, 1952763546, 2105569863, 1052784931);
    ASSERT_EQ(ZQ_OK, run("%o -clock 96000", bapass));
    EXPECT_NE(1952763546, bapass->c0.load());
}

// Coefficients of -1.0 (set in code; no option gives them) against full-scale samples of both signs:
// every sum wraps in 32 bits.
TEST_F(BapassTest, ExtremeCoefficientsAndInputWrap) {
    ZQ_Effect_Bapass* bapass = reference();
    bapass->c0 = INT_MIN;
    bapass->c1 = INT_MIN;
    bapass->c2 = INT_MIN;
    const Samples loud{INT_MAX, INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MIN};
    EXPECT_THAT(blockOf(loud), ElementsAre(-2147483647, -2147483644, 14, 48, 164, 560));
}

}  // namespace
