// Timing without Google Benchmark (Debian has no Windows build of it), the same way on both platforms:
// batches of calls long enough for the clock, the median of many batches.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace timing {

// Nanoseconds per sample of `work` on blocks of `frames`: the median of 31 batches, each long enough
// (at least 20 ms) for the clock.
template <class Work>
double nanosecondsPerSample(int32_t frames, Work work) {
    using Clock = std::chrono::steady_clock;
    long calls = 1;
    for (;;) {
        const auto start = Clock::now();
        for (long i = 0; i < calls; ++i) work();
        if (Clock::now() - start >= std::chrono::milliseconds(20)) break;
        calls *= 2;
    }
    std::vector<double> batches;
    for (int batch = 0; batch < 31; ++batch) {
        const auto start = Clock::now();
        for (long i = 0; i < calls; ++i) work();
        const std::chrono::duration<double, std::nano> took = Clock::now() - start;
        batches.push_back(took.count() / (static_cast<double>(calls) * frames));
    }
    std::nth_element(batches.begin(), batches.begin() + batches.size() / 2, batches.end());
    return batches[batches.size() / 2];
}

}  // namespace timing
