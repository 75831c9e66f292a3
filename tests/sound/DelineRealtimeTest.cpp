// The delay line keeps the audio thread's promise: once made and configured, its blocks allocate
// nothing and call into the kernel for nothing, however many groups and taps it runs.
#include <gtest/gtest.h>

#include <new>

#include "PipeFixture.h"
#include "ZQ/Effect/Deline.h"
#include "tests/support/RealtimeChecks.h"

namespace {

// A small reverberator: three groups with feedback into one output, 64 taps in all, the third group
// writing no output; a copy behind it carries the crossfades.
class DelinePath : public PipeFixture {
protected:
    void SetUp() override {
        PipeFixture::SetUp();
        pipe = make<ZQ_Soundpipe>("ZQ_Soundpipe -bl %i -b", 512, &scratch);
        in = makeBuffer();
        wet = makeBuffer();
        out = makeBuffer();
        line = make<ZQ_Effect_Deline>("ZQ_Effect_Deline -i %o -clock 48000", in);
        make<ZQ_Effect>("ZQ_Effect_Copy -i %o -o %o", wet, out);
        ASSERT_EQ(run("ZQ_Soundpipe %o -e", pipe, &scratch), ZQ_OK);
        ZQ_Buffer* outputs[] = {wet, wet, nullptr};
        for (int group = 0; group < 3; ++group) {
            ASSERT_EQ(ZQ_OK, run("%o -g -go %o -ga 0.3 -gf 0.2 -mode add", line, nullptr, outputs[group]));
            for (int tap = 0; tap < 21 + group; ++tap)
                ASSERT_EQ(ZQ_OK, run("%o -d -dt %i -da 0.7", line, nullptr, 97 * tap + 31 * group));
        }
        ASSERT_EQ(ZQ_OK, run("%o -d -dt 0.25", line, nullptr));  // seconds follow the clock
        for (int i = 0; i < 512; ++i) in->primary[i] = (i * 7919 % 2001 - 1000) << 16;
    }

    // Blocks of two lengths, the line switched off and on (fades and resets) and a pipe reset.
    void runBlocks() {
        zq_test::runMixedBlocks(*pipe, 64, 40, [this](int block) {
            if (block % 8 == 3) line->on = !line->on;
        });
    }

    int32_t scratch = 0;
    ZQ_Soundpipe* pipe = nullptr;
    ZQ_Buffer *in = nullptr, *wet = nullptr, *out = nullptr;
    ZQ_Effect_Deline* line = nullptr;
};

TEST_F(DelinePath, ProcessingAllocatesNothing) {
    ASSERT_EQ(3 * 4 + 67 * 2, line->planLength);  // every tap and group is in
    EXPECT_TRUE(zq_test::allocatesNothing([this] { runBlocks(); }));
}

TEST_F(DelinePath, ProcessingMakesNoSystemCalls) {
    EXPECT_TRUE(zq_test::makesNoSystemCalls([this] { runBlocks(); }));
}

}  // namespace
