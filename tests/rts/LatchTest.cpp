// The refusal latch is process-wide and never clears, so each case runs in a child process of its own
// and reports through its exit code; the other tests of this program never see it set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "ZQ/Rts/Rts.h"
#include "tests/rts/ReferenceConversion.h"

namespace {

using rts_test::TestChannel;

// Exit codes of the child: 0 when every step held, otherwise the number of the step that failed.
int refusesForGoodAfterAMismatch() {
    TestChannel shorter(0x1002, 4), longer(0x1002004, 5), source(0x1002, 5);
    for (int32_t i = 0; i < 5; ++i) source.set<int16_t>(i, 0x4000);
    std::memset(longer.bytes.data(), 0x5A, longer.bytes.size());
    if (ZQ_Rts::copyBuffer(&longer.chan, &source.chan) != ZQ_OK) return 1;  // not set before
    std::memset(longer.bytes.data(), 0x5A, longer.bytes.size());
    if (ZQ_Rts::copyBuffer(&longer.chan, &shorter.chan) != nullptr) return 2;
    if (longer.bytes[0] != 0x5A) return 3;  // nothing written
    if (ZQ_Rts::copyBuffer(&longer.chan, &source.chan) != nullptr) return 4;
    if (longer.bytes[0] != 0x5A) return 5;
    for (int i = 0; i < 100; ++i)
        if (ZQ_Rts::copyBuffer(&source.chan, &source.chan) != nullptr) return 6;
    return 0;
}

// The count that matters is the source's against the destination's, whichever is longer.
int refusesAShorterDestinationToo() {
    TestChannel destination(0x1002004, 3), source(0x1002, 4);
    if (ZQ_Rts::copyBuffer(&destination.chan, &source.chan) != nullptr) return 1;
    TestChannel a(0x1002, 2), b(0x1002, 2);
    if (ZQ_Rts::copyBuffer(&a.chan, &b.chan) != nullptr) return 2;
    return 0;
}

TEST(RefusalLatchDeathTest, AMismatchRefusesEveryLaterCall) {
    EXPECT_EXIT(std::exit(refusesForGoodAfterAMismatch()), testing::ExitedWithCode(0), "");
}

TEST(RefusalLatchDeathTest, AShorterDestinationSetsItToo) {
    EXPECT_EXIT(std::exit(refusesAShorterDestinationToo()), testing::ExitedWithCode(0), "");
}

TEST(RefusalLatch, IsClearInThisProcess) {
    TestChannel a(0x1002, 2), b(0x1002004, 2);
    EXPECT_EQ(ZQ_Rts::copyBuffer(&b.chan, &a.chan), ZQ_OK);
}

}  // namespace
