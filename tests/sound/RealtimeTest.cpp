// The audio thread's promise: processing a block allocates nothing and calls into the kernel for
// nothing. This program counts every allocation made through operator new while blocks run, and runs
// blocks in a child that the kernel kills at its first system call other than read, write and exit.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "ZQ/Core/Interpreter.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Effect.h"
#include "ZQ/Sound/Soundpipe.h"
#include "tests/support/NoSystemCalls.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The product's path: copy, high-pass, copy, with a block of varied samples in the input.
class ProductPath : public testing::Test {
protected:
    void SetUp() override {
        static char pipeCommand[] = "ZQ_Soundpipe -bl %i -b";
        static char bufferCommand[] = "ZQ_Buffer";
        static char effectCommand[] = "ZQ_Effect_Copy -i %o -o %o";
        static char filterCommand[] = "ZQ_Effect_Hipass -i %o -o %o -clock 48000 -f 300";
        static char endCommand[] = "ZQ_Soundpipe %o -e";
        int32_t scratch = 0;
        ZQ_Soundpipe::current = nullptr;
        ASSERT_EQ(ZQ_command(pipeCommand, &pipe, 512, &scratch), ZQ_OK);
        ZQ_command(bufferCommand, &in);
        ZQ_command(bufferCommand, &mid);
        ZQ_command(effectCommand, &first, in, mid);
        ZQ_command(filterCommand, &filter, in, mid);
        ZQ_command(bufferCommand, &out);
        ZQ_command(effectCommand, &second, mid, out);
        ZQ_command(endCommand, pipe, &scratch);
        for (int i = 0; i < 512; ++i) in->primary[i] = (i * 7919 % 2001 - 1000) << 16;
    }

    void TearDown() override {
        for (ZQ_Object* object : std::initializer_list<ZQ_Object*>{second, filter, first, out, mid, in, pipe})
            delete object;
    }

    // Blocks of both lengths, the filter switched off and on (fades and resets) and a pipe reset.
    void runBlocks() {
        for (int block = 0; block < 64; ++block) {
            if (block % 8 == 3) filter->on = !filter->on;
            pipe->blockLength = block % 5 == 0 ? 100 : 512;
            pipe->process();
            if (block == 40) pipe->reset();
        }
    }

    ZQ_Soundpipe* pipe = nullptr;
    ZQ_Buffer *in = nullptr, *mid = nullptr, *out = nullptr;
    ZQ_Effect *first = nullptr, *filter = nullptr, *second = nullptr;
};

TEST_F(ProductPath, ProcessingAllocatesNothing) {
    const long before = allocations.load();
    ASSERT_GT(before, 0);  // building the pipe went through the counter, so it is in place
    runBlocks();
    EXPECT_EQ(allocations.load() - before, 0);
}

TEST_F(ProductPath, ProcessingMakesNoSystemCalls) {
#if defined(ZQ_UNDEFINED_SANITIZER)
    // UBSan asks the kernel whether memory is readable the first time it checks an object's dynamic
    // type; the blocks run once before the kernel starts watching, so that only the product is judged.
    const auto prepare = [this] {
        runBlocks();
        return true;
    };
#else
    const auto prepare = [] { return true; };
#endif
    EXPECT_TRUE(zq_test::runsWithoutSystemCalls(prepare, [this] { runBlocks(); }));
}

TEST(NoSystemCalls, TheCheckCatchesOne) {
    // The same check on work that asks the kernel for one thing: it must fail, or the test above
    // would prove nothing.
    EXPECT_FALSE(zq_test::runsWithoutSystemCalls([] { return true; }, [] { syscall(SYS_getpid); }));
}

}  // namespace
