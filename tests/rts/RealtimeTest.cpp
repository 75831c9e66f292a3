// copyBuffer runs on the audio thread: it allocates nothing and calls into the kernel for nothing.
// Every allocation through operator new is counted, and the conversions run in a child that the
// kernel kills at its first system call other than read, write and exit.
#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "ZQ/Rts/Rts.h"
#include "tests/support/CountedAllocations.h"
#include "tests/support/NoSystemCalls.h"

namespace {

// Every format a back end produces, contiguous and as one channel of an interleaved pair.
const uint32_t kContainers[] = {0x801, 0x1002, 0x1803, 0x2004, 0x81804, 0x101004, 0x1002004, 0x1004008};

class Conversions : public testing::Test {
protected:
    static constexpr int32_t kBlock = 512;

    void SetUp() override {
        for (const uint32_t format : kContainers) {
            for (const uint32_t stride : {format & 0xFF, 2 * (format & 0xFF)}) {
                auto chan = std::make_unique<ZQ_Rts::Chan>();
                chan->format = (format & ~0xFFu) | stride;
                chan->count = kBlock;
                blocks.emplace_back(kBlock * stride);
                for (size_t b = 0; b < blocks.back().size(); ++b)
                    blocks.back()[b] = static_cast<uint8_t>(b * 37);
                chan->data = blocks.back().data();
                channels.push_back(std::move(chan));
            }
        }
    }

    // Every pair both ways, and the refusals of unreadable words and missing data.
    bool convertAll() {
        bool allCopied = true;
        for (auto& to : channels)
            for (auto& from : channels) allCopied &= ZQ_Rts::copyBuffer(to.get(), from.get()) == ZQ_OK;
        ZQ_Rts::Chan unreadable;
        unreadable.count = kBlock;
        unreadable.format = 0x2805;
        return allCopied && ZQ_Rts::copyBuffer(&unreadable, channels[0].get()) == nullptr;
    }

    std::vector<std::vector<uint8_t>> blocks;
    std::vector<std::unique_ptr<ZQ_Rts::Chan>> channels;
};

TEST_F(Conversions, AllocateNothing) {
    const long before = zq_test::allocations.load();
    ASSERT_GT(before, 0);  // the channels were counted, so the counter is in place
    EXPECT_TRUE(convertAll());
    EXPECT_EQ(zq_test::allocations.load() - before, 0);
}

TEST_F(Conversions, MakeNoSystemCalls) {
#if defined(ZQ_UNDEFINED_SANITIZER)
    // UBSan's first dynamic type checks ask the kernel about memory; run once before it watches.
    const auto prepare = [this] { return convertAll(); };
#else
    const auto prepare = [] { return true; };
#endif
    EXPECT_TRUE(zq_test::runsWithoutSystemCalls(prepare, [this] {
        if (!convertAll()) syscall(SYS_exit, 4);
    }));
}

}  // namespace
