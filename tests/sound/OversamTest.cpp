// The oversampler: eight output samples per input sample, bit for bit, and what it does with
// buffers that do not fit.
#include <cstdint>
#include <string>

#include "ConsoleLine.h"
#include "PipeFixture.h"
#include "ZQ/Effect/Oversam.h"

namespace {

using ::testing::Each;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

class OversamTest : public PipeFixture {
protected:
    void SetUp() override {
        PipeFixture::SetUp();
        pipe = makePipe(4);
        in = makeBuffer();
    }

    ZQ_Soundpipe* pipe = nullptr;
    ZQ_Buffer* in = nullptr;
};

// One impulse of 800 from rest, worked by hand: the samples divided by 8 are 0, 0, 100, 0, 0 and the
// slopes (p2 - p0) / 2 / 8 are 6 (50 / 8) and -6 (truncated toward zero, not -7). The expected outputs
// below blend the two neighbours' slopes by the fraction f of the way between them.
TEST_F(OversamTest, ImpulseWorkedByHand) {
    ZQ_Buffer* out = makeBuffer(32);
    make<ZQ_Effect>("ZQ_Effect_Oversam -i %o -o %o", in, out);
    fill(in->primary, {800, 0, 0, 0});
    pipe->process();
    EXPECT_THAT(primaryOf(out), ElementsAreArray<int32_t>({
                                    0,   -42, -72, -90, -96, -90, -72, -42,  // the tangent leaving 0 dips
                                    0,   142, 272, 390, 496, 590, 672, 742,  // rising to the impulse
                                    800, 742, 672, 590, 496, 390, 272, 142,  // two input samples late
                                    0,   -42, -72, -90, -96, -90, -72, -42,
                                }));
}

TEST_F(OversamTest, RampComesOutAtEightTimesTheRateTwoSamplesLate) {
    ZQ_Buffer* out = makeBuffer(32);
    make<ZQ_Effect>("ZQ_Effect_Oversam -i %o -o %o", in, out);
    Samples expected;
    for (int32_t block = 0; block < 4; ++block) {
        for (int32_t i = 0; i < 4; ++i) in->primary[i] = 800 * (4 * block + i);
        pipe->process();
        if (block == 3) {
            for (int32_t j = 0; j < 32; ++j) expected.push_back(800 * (4 * block - 2) + 100 * j);
            EXPECT_EQ(expected, primaryOf(out));
        }
    }
}

// A constant settles to itself at every output sample; -k is kept and reported but the factor stays 8.
TEST_F(OversamTest, ConstantSettlesAndFactorOptionChangesNothing) {
    ZQ_Buffer* plain = makeBuffer(32);
    ZQ_Buffer* withK = makeBuffer(32);
    make<ZQ_Effect>("ZQ_Effect_Oversam -i %o -o %o", in, plain);
    ZQ_Effect* four = make<ZQ_Effect>("ZQ_Effect_Oversam -i %o -o %o -k 4", in, withK);
    EXPECT_EQ(4, askInt("%o -k", four));
    for (int32_t block = 0; block < 3; ++block) {
        fill(in->primary, {800, 800, 800, 800});
        pipe->process();
        EXPECT_EQ(primaryOf(plain), primaryOf(withK));
    }
    EXPECT_THAT(primaryOf(plain), Each(800));
}

TEST_F(OversamTest, FactorOptionTakesWholeNumbers) {
    ZQ_Effect* effect = make<ZQ_Effect>("ZQ_Effect_Oversam");
    const std::string head = "ZQ_Effect_Oversam " + handleOf(effect);
    EXPECT_EQ("1", consoleLine(head + " -k").answer);
    EXPECT_EQ("2 -3", consoleLine(head + " -k 2.7 -k -k -3.5 -k").answer);
    const ConsoleAnswer refused = consoleLine(head + " -k 1e30");
    EXPECT_EQ(ZQ_ERROR_COMMAND_NOT_PARAM, refused.code);
    EXPECT_THAT(refused.printed, HasSubstr("spcpp: param 'k': the factor is a whole number\n"));
    EXPECT_EQ("-3", consoleLine(head + " -k").answer);
}

TEST_F(OversamTest, OutputThatFollowsThePipeReceivesNothing) {
    ZQ_Buffer* following = makeBuffer();
    make<ZQ_Effect>("ZQ_Effect_Oversam -i %o -o %o", in, following);
    fill(in->primary, {800, 800, 800, 800});
    fill(following->primary, {5, 6, 7, 8});
    pipe->process();
    EXPECT_THAT(primaryOf(following), ElementsAreArray<int32_t>({5, 6, 7, 8}));
}

// An input shorter than an eighth of the output fills only the part it covers.
TEST_F(OversamTest, ShortInputFillsWhatItCovers) {
    ZQ_Buffer* out = makeBuffer(40);
    make<ZQ_Effect>("ZQ_Effect_Oversam -i %o -o %o", in, out);
    fill(out->primary, Samples(40, 9));
    for (int32_t block = 0; block < 3; ++block) {
        fill(in->primary, {800, 800, 800, 800});
        pipe->process();
    }
    EXPECT_THAT(Samples(out->primary, out->primary + 32), Each(800));
    EXPECT_THAT(Samples(out->primary + 32, out->primary + 40), Each(9));
}

TEST_F(OversamTest, ResetStartsFromRest) {
    ZQ_Buffer* out = makeBuffer(32);
    make<ZQ_Effect>("ZQ_Effect_Oversam -i %o -o %o", in, out);
    fill(in->primary, {5000, -7000, 123456, 99});
    pipe->process();
    pipe->reset();
    fill(in->primary, {800, 0, 0, 0});
    pipe->process();
    EXPECT_EQ(-42, out->primary[1]);  // as from rest, in the worked impulse
    EXPECT_EQ(800, out->primary[16]);
}

// Full-scale swings overflow the blend's 32 bits; the arithmetic wraps as it is meant to.
TEST_F(OversamTest, ExtremeInputsWrap) {
    ZQ_Buffer* out = makeBuffer(32);
    make<ZQ_Effect>("ZQ_Effect_Oversam -i %o -o %o", in, out);
    for (int32_t block = 0; block < 2; ++block) {
        fill(in->primary, {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN});
        pipe->process();
    }
    // Input i - 2 itself at each eighth sample: INT32_MAX / 8 * 8 and INT32_MIN / 8 * 8.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(i % 2 ? INT32_MIN : INT32_MAX / 8 * 8, out->primary[8 * i]) << i;
}

}  // namespace
