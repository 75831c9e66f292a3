// The audio thread's promise, kept through the LV2 sound binary as lilv loads it: run allocates
// nothing, takes no lock and makes no system call, also in the runs that apply a new cutoff or switch
// the filter. Allocations and lock calls are counted by hooks of this program that the loaded binary
// binds to (the program exports them); system calls by running blocks under strict seccomp.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "tests/lv2/Lv2Host.h"
#include "tests/support/HeapAndLockHooks.h"
#include "tests/support/NoSystemCalls.h"

namespace {

using lv2test::Instance;
using zq_test::hooks::allocations;
using zq_test::hooks::counting;
using zq_test::hooks::locks;

// Host blocks of the sizes hosts use, the odd ones included.
const uint32_t kBlocks[] = {1, 64, 512, 1300, 128, 4096, 276, 0, 2048, 999, 77};

struct Block {
    std::vector<float> input = std::vector<float>(4096);
    std::vector<float> left = std::vector<float>(4096), right = std::vector<float>(4096);
    Block() {
        for (std::size_t i = 0; i < input.size(); ++i) input[i] = float((i * 7919) % 2001) / 1000.0f - 1.0f;
    }
};

// Rounds of every block length, each run after a change of the cutoff and every third one after the
// switch turned, so that the reactions and the crossfade run on the audio thread.
void playWithChanges(Instance& lv2, Block& block, int rounds) {
    int run = 0;
    for (int round = 0; round < rounds; ++round)
        for (uint32_t frames : kBlocks) {
            lv2.setCutoff(20.0f + static_cast<float>((run * 997) % 19980));
            if (run % 3 == 0) lv2.setState(static_cast<float>((run / 3) % 2));
            ++run;
            lv2.run(block.input.data(), block.left.data(), block.right.data(), frames);
        }
}

TEST(Lv2Realtime, TheHooksSeeWhatTheBinaryDoes) {
    // Making an instance builds the application and takes the builders' lock, inside the loaded
    // binary: the hooks must see that, or the counts below would prove nothing.
    ASSERT_NE(lv2test::World::get().plugin, nullptr);
    counting = true;
    auto lv2 = std::make_unique<Instance>(48000.0);
    counting = false;
    ASSERT_NE(lv2->instance, nullptr);
    EXPECT_GE(allocations.load(), 1);
    EXPECT_GE(locks.load(), 1);
    allocations = 0;
    locks = 0;
}

TEST(Lv2Realtime, RunAllocatesAndLocksNothingWhileTheControlsChange) {
    ASSERT_NE(lv2test::World::get().plugin, nullptr);
    Instance lv2(48000.0);
    ASSERT_NE(lv2.instance, nullptr);
    Block block;
    // A thread of its own, as a host's audio thread is: nothing of it was touched before its first run.
    std::thread audio([&] {
        counting = true;
        playWithChanges(lv2, block, 50);
        counting = false;
    });
    audio.join();
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(locks.load(), 0);
}

TEST(Lv2Realtime, RunMakesNoSystemCall) {
    std::unique_ptr<Instance> lv2;
    std::unique_ptr<Block> block;
    const auto prepare = [&] {
        if (!lv2test::World::get().plugin) return false;
        lv2 = std::make_unique<Instance>(48000.0);
        block = std::make_unique<Block>();
        if (!lv2->instance) return false;
#if defined(ZQ_UNDEFINED_SANITIZER)
        // UBSan asks the kernel about memory the first time it checks a type: only the product is judged.
        playWithChanges(*lv2, *block, 1);
#endif
        return true;
    };
    EXPECT_TRUE(zq_test::runsWithoutSystemCalls(prepare, [&] { playWithChanges(*lv2, *block, 20); }));
}

}  // namespace
