// The library effects on the audio thread: a pipe holding every one of them, with every operation and
// mode in use, allocates nothing and calls into the kernel for nothing while its blocks run.
#include <gtest/gtest.h>

#include <vector>

#include "PipeFixture.h"
#include "tests/support/RealtimeChecks.h"

namespace {

class LibraryPath : public PipeFixture {
protected:
    void SetUp() override {
        PipeFixture::SetUp();
        pipe = make<ZQ_Soundpipe>("ZQ_Soundpipe -bl %i -b", 512, &scratch);
        a = makeBuffer();
        b = makeBuffer();
        c = makeBuffer();
        d = makeBuffer();
        effects.push_back(make<ZQ_Effect>("ZQ_Gener_White -o %o", a));
        effects.push_back(make<ZQ_Effect>("ZQ_Gener_Exp -o %o -beg 0.001 -time 0.002", b));
        effects.push_back(make<ZQ_Effect>("ZQ_Effect_Bapass -i %o -o %o -f 1000 -q 0.3 -mode adn", a, c));
        effects.push_back(make<ZQ_Effect>("ZQ_Effect_Ampdet -i %o -o %o -a %o -f1 100 -f2 5", c, d, b));
        effects.push_back(make<ZQ_Effect>("ZQ_Effect_Dist -i %o -o %o -d 1 -s 0.7 -k 0.3 -l 1", d, c));
        effects.push_back(make<ZQ_Effect>("ZQ_Effect_Gtzero -i %o -o %o -l -1000", c, d));
        effects.push_back(make<ZQ_Effect>("ZQ_Effect_Ltzero -i %o -o %o -l 1000000", d, d));
        for (const char* operation : {"add", "sub", "mul", "div"}) {
            effects.push_back(
                make<ZQ_Effect>("ZQ_Effect_Oper -i1 %o -i2 %o -o %o -oper %s -mode sbn", a, d, c, operation));
            effects.push_back(
                make<ZQ_Effect>("ZQ_Effect_Koef -i %o -o %o -oper %s -k -3.5 -mode sub", c, b, operation));
        }
        ASSERT_EQ(run("ZQ_Soundpipe %o -e", pipe, &scratch), ZQ_OK);
        for (ZQ_Effect* effect : effects) ASSERT_EQ(run("ZQ_Effect %o -clock 48000", effect), ZQ_OK);
    }

    // Blocks of two lengths, effects switched off and on in turn (fades and resets) and a pipe reset.
    void runBlocks() {
        zq_test::runMixedBlocks(*pipe, 64, 40, [this](int block) {
            ZQ_Effect* switched = effects[block % effects.size()];
            if (block % 3 == 1) switched->on = !switched->on;
        });
    }

    int32_t scratch = 0;
    ZQ_Soundpipe* pipe = nullptr;
    ZQ_Buffer *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    std::vector<ZQ_Effect*> effects;
};

TEST_F(LibraryPath, ProcessingAllocatesNothing) {
    EXPECT_TRUE(zq_test::allocatesNothing([this] { runBlocks(); }));
}

TEST_F(LibraryPath, ProcessingMakesNoSystemCalls) {
    EXPECT_TRUE(zq_test::makesNoSystemCalls([this] { runBlocks(); }));
}

}  // namespace
