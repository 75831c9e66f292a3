// The audio thread's promise: processing a block allocates nothing and calls into the kernel for
// nothing. This program counts every allocation made through operator new while blocks run, and runs
// blocks in a child that the kernel kills at its first system call other than read, write and exit.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "PipeFixture.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Effect.h"
#include "ZQ/Sound/Soundpipe.h"
#include "tests/support/RealtimeChecks.h"

namespace {

// A pipe of the sound layer's own effects as a product would chain them (copy, high-pass over the copy,
// copy), with a block of varied samples in the input. The product's own pipe is checked through the
// plug-in file, which this program does not link.
class SoundPath : public PipeFixture {
protected:
    void SetUp() override {
        PipeFixture::SetUp();
        pipe = make<ZQ_Soundpipe>("ZQ_Soundpipe -bl %i -b", 512, &scratch);
        in = makeBuffer();
        mid = makeBuffer();
        make<ZQ_Effect>("ZQ_Effect_Copy -i %o -o %o", in, mid);
        filter = make<ZQ_Effect>("ZQ_Effect_Hipass -i %o -o %o -clock 48000 -f 300", in, mid);
        out = makeBuffer();
        make<ZQ_Effect>("ZQ_Effect_Copy -i %o -o %o", mid, out);
        ASSERT_EQ(run("ZQ_Soundpipe %o -e", pipe, &scratch), ZQ_OK);
        for (int i = 0; i < 512; ++i) in->primary[i] = (i * 7919 % 2001 - 1000) << 16;
    }

    // Blocks of both lengths, the filter switched off and on (fades and resets) and a pipe reset.
    void runBlocks() {
        zq_test::runMixedBlocks(*pipe, 64, 40, [this](int block) {
            if (block % 8 == 3) filter->on = !filter->on;
        });
    }

    int32_t scratch = 0;
    ZQ_Soundpipe* pipe = nullptr;
    ZQ_Buffer *in = nullptr, *mid = nullptr, *out = nullptr;
    ZQ_Effect* filter = nullptr;
};

TEST_F(SoundPath, ProcessingAllocatesNothing) {
    EXPECT_TRUE(zq_test::allocatesNothing([this] { runBlocks(); }));
}

TEST_F(SoundPath, ProcessingMakesNoSystemCalls) {
    EXPECT_TRUE(zq_test::makesNoSystemCalls([this] { runBlocks(); }));
}

TEST(Allocations, TheCountCatchesOne) {
    // A direct call to the allocator, which the compiler may not leave out as it may a new expression.
    EXPECT_FALSE(zq_test::allocatesNothing([] { operator delete(operator new(16)); }));
}

TEST(NoSystemCalls, TheCheckCatchesOne) {
    // The same check on work that asks the kernel for one thing: it must fail, or the test above
    // would prove nothing.
    EXPECT_FALSE(zq_test::runsWithoutSystemCalls([] { return true; }, [] { syscall(SYS_getpid); }));
}

}  // namespace
