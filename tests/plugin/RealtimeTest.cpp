// The audio thread's promise, kept through the plug-in file: processReplacing allocates nothing, takes
// no lock and makes no system call, also while another thread sets the parameters and the editor
// repaints. Allocations and lock calls are counted by hooks of this program that the loaded plug-in
// binds to (the program exports them); system calls by running blocks under strict seccomp.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "tests/plugin/PluginHost.h"
#include "tests/support/HeapAndLockHooks.h"
#include "tests/support/NoSystemCalls.h"
#include "tests/x11/XvfbFixture.h"

// Last: it brings Xlib, whose macros would clash with the headers above.
#include "tests/x11/ScreenSupport.h"

namespace {

using plugintest::Plugin;
using zq_test::hooks::allocations;
using zq_test::hooks::counting;
using zq_test::hooks::locks;

// Host blocks of the sizes hosts use, the odd ones included.
const int32_t kBlocks[] = {1, 64, 512, 1300, 128, 4096, 276, 0, 2048, 999};

struct Block {
    std::vector<float> input = std::vector<float>(4096);
    std::vector<float> left = std::vector<float>(4096), right = std::vector<float>(4096);
    float* ins[1] = {input.data()};
    float* outs[2] = {left.data(), right.data()};
    Block() {
        for (std::size_t i = 0; i < input.size(); ++i) input[i] = float((i * 7919) % 2001) / 1000.0f - 1.0f;
    }
};

TEST(Realtime, TheHooksSeeWhatThePluginDoes) {
    // A parameter change is no audio work: it copies the value text and takes the label's lock, and the
    // hooks must see that from inside the loaded file, or the counts below would prove nothing.
    Plugin plugin;
    ASSERT_NE(plugin.effect, nullptr) << dlerror();
    counting = true;
    plugin.setParameter(1, 0.3f);
    counting = false;
    EXPECT_GE(allocations.load(), 1);
    EXPECT_GE(locks.load(), 1);
    allocations = 0;
    locks = 0;
}

TEST(Realtime, ProcessingAllocatesAndLocksNothingWhileTheEditorAndParametersChange) {
    x11test::Xvfb server;
    const bool display = server.start();
    X11TEST_REQUIRE_SERVER(display, server);

    Plugin plugin;
    ASSERT_NE(plugin.effect, nullptr) << dlerror();
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    plugin.dispatch(effMainsChanged, 0, 1);
    ERect* editor = nullptr;
    ASSERT_EQ(plugin.dispatch(effEditGetRect, 0, 0, &editor), 1);
    ASSERT_NE(editor, nullptr);
    Display* host = XOpenDisplay(nullptr);
    ASSERT_NE(host, nullptr);
    const Window parent =
        x11test::mappedWindow(host, editor->right - editor->left, editor->bottom - editor->top);
    ASSERT_NE(parent, 0u);
    ASSERT_EQ(plugin.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(parent))), 1);

    // Another thread moves both parameters the whole time; each change runs the reactions, which
    // repaint the editor.
    std::atomic<bool> done{false};
    std::atomic<long> changes{0};
    std::thread controller([&] {
        for (int i = 0; !done; ++i) {
            plugin.setParameter(1, float(i % 100) / 100.0f);
            if (i % 7 == 0) plugin.setParameter(0, float((i / 7) % 2));
            ++changes;
        }
    });

    std::atomic<long> blocks{0};
    std::thread audio([&] {
        Block block;
        counting = true;
        // At least 300 rounds, and on until the other thread has made a good number of changes.
        for (int round = 0; round < 300 || (changes < 200 && round < 100000); ++round)
            for (int32_t frames : kBlocks) {
                plugin.effect->processReplacing(plugin.effect, block.ins, block.outs, frames);
                ++blocks;
            }
        counting = false;
    });
    audio.join();
    done = true;
    controller.join();

    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(locks.load(), 0);
    EXPECT_GE(blocks.load(), 300 * long(std::size(kBlocks)));
    EXPECT_GE(changes.load(), 200) << "the parameters changed while blocks ran";
    plugin.dispatch(effEditClose);
    XDestroyWindow(host, parent);
    XCloseDisplay(host);
}

TEST(Realtime, ProcessingMakesNoSystemCall) {
    // The effect is made, and switched so that the blocks include the crossfade, before the kernel
    // starts watching; the pointers live in the child's copy of this frame.
    std::unique_ptr<Plugin> plugin;
    std::unique_ptr<Block> block;
    const auto prepare = [&] {
        plugin = std::make_unique<Plugin>();
        if (!plugin->effect) return false;
        block = std::make_unique<Block>();
        plugin->dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
        plugin->effect->processReplacing(plugin->effect, block->ins, block->outs, 512);
        plugin->setParameter(0, 0.0f);
        return true;
    };
    const auto work = [&] {
        for (int round = 0; round < 20; ++round)
            for (int32_t frames : kBlocks)
                plugin->effect->processReplacing(plugin->effect, block->ins, block->outs, frames);
    };
    EXPECT_TRUE(zq_test::runsWithoutSystemCalls(prepare, work));
}

}  // namespace
