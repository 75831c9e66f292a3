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
#include "tests/support/NoSystemCalls.h"
#include "tests/x11/XvfbFixture.h"

// Last: it brings Xlib, whose macros would clash with the headers above.
#include "tests/x11/ScreenSupport.h"

namespace {

// Counted only on the thread that plays the host's audio thread.
thread_local bool counting = false;
std::atomic<long> allocations{0}, locks{0};

void countAllocation() {
    if (counting) allocations.fetch_add(1, std::memory_order_relaxed);
}
void countLock() {
    if (counting) locks.fetch_add(1, std::memory_order_relaxed);
}

template <class Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The C library's allocator under its own names, so that these wrappers need no lookup. Under
// AddressSanitizer its own allocator owns the heap (what it hands out cannot go to the C library's free),
// so the wrappers count and pass on to that one.
#if defined(__SANITIZE_ADDRESS__)
#define ZQ_HEAP(name) __interceptor_##name
#else
#define ZQ_HEAP(name) __libc_##name
#endif
extern "C" {
void* ZQ_HEAP(malloc)(std::size_t);
void* ZQ_HEAP(calloc)(std::size_t, std::size_t);
void* ZQ_HEAP(realloc)(void*, std::size_t);
void* ZQ_HEAP(memalign)(std::size_t, std::size_t);
void ZQ_HEAP(free)(void*);

__attribute__((visibility("default"))) void* malloc(std::size_t size) {
    countAllocation();
    return ZQ_HEAP(malloc)(size);
}
__attribute__((visibility("default"))) void* calloc(std::size_t n, std::size_t size) {
    countAllocation();
    return ZQ_HEAP(calloc)(n, size);
}
__attribute__((visibility("default"))) void* realloc(void* p, std::size_t size) {
    countAllocation();
    return ZQ_HEAP(realloc)(p, size);
}
__attribute__((visibility("default"))) void* aligned_alloc(std::size_t alignment, std::size_t size) {
    countAllocation();
    return ZQ_HEAP(memalign)(alignment, size);
}
__attribute__((visibility("default"))) int posix_memalign(void** p, std::size_t alignment, std::size_t size) {
    countAllocation();
    *p = ZQ_HEAP(memalign)(alignment, size);
    return *p ? 0 : ENOMEM;
}
__attribute__((visibility("default"))) void free(void* p) { ZQ_HEAP(free)(p); }

__attribute__((visibility("default"))) int pthread_mutex_lock(pthread_mutex_t* m) {
    static auto real = next<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
    countLock();
    return real(m);
}
__attribute__((visibility("default"))) int pthread_mutex_trylock(pthread_mutex_t* m) {
    static auto real = next<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
    countLock();
    return real(m);
}
__attribute__((visibility("default"))) int pthread_mutex_timedlock(pthread_mutex_t* m, const timespec* t) {
    static auto real = next<int (*)(pthread_mutex_t*, const timespec*)>("pthread_mutex_timedlock");
    countLock();
    return real(m, t);
}
__attribute__((visibility("default"))) int pthread_mutex_clocklock(pthread_mutex_t* m, clockid_t c,
                                                                   const timespec* t) {
    static auto real = next<int (*)(pthread_mutex_t*, clockid_t, const timespec*)>("pthread_mutex_clocklock");
    countLock();
    return real(m, c, t);
}
__attribute__((visibility("default"))) int pthread_rwlock_rdlock(pthread_rwlock_t* l) {
    static auto real = next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_rdlock");
    countLock();
    return real(l);
}
__attribute__((visibility("default"))) int pthread_rwlock_wrlock(pthread_rwlock_t* l) {
    static auto real = next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_wrlock");
    countLock();
    return real(l);
}
__attribute__((visibility("default"))) int pthread_spin_lock(pthread_spinlock_t* l) {
    static auto real = next<int (*)(pthread_spinlock_t*)>("pthread_spin_lock");
    countLock();
    return real(l);
}
__attribute__((visibility("default"))) int sem_wait(sem_t* s) {
    static auto real = next<int (*)(sem_t*)>("sem_wait");
    countLock();
    return real(s);
}
}  // extern "C"

void* operator new(std::size_t size) {
    if (void* p = malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return malloc(size ? size : 1); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, std::size_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t) noexcept { free(p); }

namespace {

using plugintest::Plugin;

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
