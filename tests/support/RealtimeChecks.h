// The audio thread's promise checked on a piece of work (blocks of a pipe, as a rule): it allocates
// nothing through operator new, and asks the kernel for nothing once strict seccomp watches it. It
// brings in the counting allocator, so exactly one file of a test program includes it.
#pragma once

#include <gtest/gtest.h>

#include "ZQ/Sound/Soundpipe.h"
#include "tests/support/CountedAllocations.h"
#include "tests/support/NoSystemCalls.h"

namespace zq_test {

// Fails too when nothing went through the counter before, since then it is not in place and the
// count proves nothing.
template <class Work>
testing::AssertionResult allocatesNothing(Work work) {
    const long before = allocations.load();
    if (before <= 0) return testing::AssertionFailure() << "the counting allocator is not in place";
    work();
    const long made = allocations.load() - before;
    if (made != 0) return testing::AssertionFailure() << made << " allocations";
    return testing::AssertionSuccess();
}

template <class Work>
testing::AssertionResult makesNoSystemCalls(Work work) {
#if defined(ZQ_UNDEFINED_SANITIZER)
    // UBSan asks the kernel whether memory is readable the first time it checks an object's dynamic
    // type; the work runs once before the kernel starts watching, so that only the product is judged.
    const auto prepare = [&work] {
        work();
        return true;
    };
#else
    const auto prepare = [] { return true; };
#endif
    return runsWithoutSystemCalls(prepare, work);
}

// `blocks` blocks of `pipe`, every fifth one short (100 samples, the others 512), with a pipe reset
// after block `resetAfter`; `beforeBlock(block)` runs first each time, to switch effects off and on
// (fades and resets) as the caller's pattern says.
template <class BeforeBlock>
void runMixedBlocks(ZQ_Soundpipe& pipe, int blocks, int resetAfter, BeforeBlock beforeBlock) {
    for (int block = 0; block < blocks; ++block) {
        beforeBlock(block);
        pipe.blockLength = block % 5 == 0 ? 100 : 512;
        pipe.process();
        if (block == resetAfter) pipe.reset();
    }
}

}  // namespace zq_test
