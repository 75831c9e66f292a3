// The ALSA driver's audio thread allocates nothing while it streams: every operator new is counted, and
// those made on the thread that calls the block callback must stay at none.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "AlsaFixture.h"

namespace {
std::atomic<long> audioThreadAllocations{0};
std::atomic<long> allAllocations{0};

void count() {
    allAllocations.fetch_add(1, std::memory_order_relaxed);
    const pthread_t audio = alsa_test::host.audioThread.load(std::memory_order_relaxed);
    if (audio != pthread_t{} && pthread_equal(audio, pthread_self()))
        audioThreadAllocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

void* operator new(std::size_t size) {
    count();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    count();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    count();
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace alsa_test {
namespace {

TEST_F(AlsaDriver, StreamingAllocatesNothingOnTheAudioThread) {
    writeInput(24, 480 * 200);
    host.audioThread = pthread_t{};
    ASSERT_EQ(driver->init(), ZQ_OK);
    ASSERT_GT(allAllocations.load(), 0);  // the driver's own allocations went through the counter
    ASSERT_EQ(driver->mode(findMode(48000, 24, 4)), ZQ_OK);
    ASSERT_TRUE(waitFor([] { return host.blocks.load() >= 2; }));
    const long before = audioThreadAllocations.load();
    ASSERT_TRUE(waitFor([] { return host.blocks.load() >= 200; }));
    EXPECT_EQ(audioThreadAllocations.load() - before, 0);
    ASSERT_EQ(driver->free(), ZQ_OK);
    host.audioThread = pthread_t{};
}

TEST(AllocationCount, SeesAnAllocationOnTheWatchedThread) {
    // The same count on a thread that allocates: it must see it, or the test above proves nothing.
    host.audioThread = pthread_self();
    const long before = audioThreadAllocations.load();
    ::operator delete(::operator new(16));  // a call, which the compiler may not leave out
    EXPECT_EQ(audioThreadAllocations.load() - before, 1);
    host.audioThread = pthread_t{};
}

}  // namespace
}  // namespace alsa_test
