// The host's block callback runs on the driver's audio thread: with real instances of the effect it
// allocates nothing through operator new and makes no system call (the uncontended try-lock is the
// only lock it touches, and it never waits on it).
#include <gtest/gtest.h>

#include "host/standalone/StandaloneHost.h"
#include "tests/host/StandaloneFakes.h"
#include "tests/support/CountedAllocations.h"
#include "tests/support/NoSystemCalls.h"

namespace {

using namespace standalone_test;
using qorv::host::StandaloneHost;

class RealtimeBlock : public testing::Test {
protected:
    void SetUp() override {
        plans = {DriverPlan{"Stereo", {{48000, 32, 256, 2}}, {"a", "b"}, 2}};
        qorv::host::HostSetup setup = fakeSetup();
        setup.entry = nullptr;  // the plug-in's own entry
        host = std::make_unique<StandaloneHost>(menus, 0, setup);
        host->startUp();
        host->command(StandaloneHost::kAdd);
        host->command(StandaloneHost::kAdd);  // unconnected
        ASSERT_EQ(host->instanceCount(), 3);
        driver = fakeDriver(0);
        for (auto& block : driver->inputBlocks)
            for (size_t i = 0; i < block.size(); ++i) block[i] = 0.25f * static_cast<float>(i % 7) - 0.75f;
    }
    void TearDown() override { host->shutDown(); }

    static void blocks(int count) {
        for (int i = 0; i < count; ++i) StandaloneHost::blockCallback();
    }

    RecordingMenuBar menus;
    std::unique_ptr<StandaloneHost> host;
    FakeDriver* driver = nullptr;
};

TEST_F(RealtimeBlock, AllocatesNothing) {
    blocks(2);  // the effect's first blocks, with its switch's fade, are out of the way
    const long before = zq_test::allocations.load();
    ASSERT_GT(before, 0);
    blocks(200);
    EXPECT_EQ(zq_test::allocations.load() - before, 0);
    EXPECT_NE(driver->outputBlocks[0][5], 0.0f) << "the blocks ran through the effects";
}

TEST_F(RealtimeBlock, MakesNoSystemCalls) {
    EXPECT_TRUE(zq_test::runsWithoutSystemCalls([] { return blocks(2), true; }, [] { blocks(200); }));
}

}  // namespace
