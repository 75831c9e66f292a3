// The frequency multipliers, pitch shifters and the oversampler on the audio thread: their rings live
// inside the effects, so running blocks allocates nothing and asks the kernel for nothing.
#include <gtest/gtest.h>

#include "PipeFixture.h"
#include "ZQ/Effect/Freqmul.h"
#include "ZQ/Effect/Oversam.h"
#include "ZQ/Effect/Shift.h"
#include "tests/support/RealtimeChecks.h"

namespace {

// A pipe with every one of them, each switched off and on now and then (fades and resets), a pipe
// reset half way and short blocks among the long ones.
class FreqPath : public PipeFixture {
protected:
    void SetUp() override {
        PipeFixture::SetUp();
        pipe = make<ZQ_Soundpipe>("ZQ_Soundpipe -bl %i -b", 512, &scratch);
        in = makeBuffer();
        mid = makeBuffer();
        wide = makeBuffer(8 * 512);
        const char* const commands[] = {
            "ZQ_Effect_Freqmul -i %o -o %o -k 3 -clock 48000",
            "ZQ_Effect_Nefreqmul -i %o -o %o -k 4 -clock 48000 -mode add",
            "ZQ_Effect_Shift -i %o -o %o -s -16384 -clock 48000",
            "ZQ_Effect_Nshift -i %o -o %o -s 5000 -clock 44100",
        };
        for (const char* command : commands) effects.push_back(make<ZQ_Effect>(command, in, mid));
        effects.push_back(make<ZQ_Effect>("ZQ_Effect_Oversam -i %o -o %o", mid, wide));
        ASSERT_EQ(run("ZQ_Soundpipe %o -e", pipe, &scratch), ZQ_OK);
        for (int i = 0; i < 512; ++i) in->primary[i] = (i % 100 < 50 ? 1 : -1) * ((i * 7919 % 2001) << 14);
    }

    void runBlocks() {
        zq_test::runMixedBlocks(*pipe, 48, 30, [this](int block) {
            ZQ_Effect* effect = effects[block % effects.size()];
            if (block % 7 == 3) effect->on = !effect->on;
        });
    }

    int32_t scratch = 0;
    ZQ_Soundpipe* pipe = nullptr;
    ZQ_Buffer *in = nullptr, *mid = nullptr, *wide = nullptr;
    std::vector<ZQ_Effect*> effects;
};

TEST_F(FreqPath, ProcessingAllocatesNothing) {
    EXPECT_TRUE(zq_test::allocatesNothing([this] { runBlocks(); }));
}

TEST_F(FreqPath, ProcessingMakesNoSystemCalls) {
    EXPECT_TRUE(zq_test::makesNoSystemCalls([this] { runBlocks(); }));
}

}  // namespace
