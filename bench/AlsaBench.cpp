// What the ALSA driver's streaming loop costs per block, apart from the callback's work: the driver
// streams on ALSA's "null" PCM, which neither waits nor moves samples, to a callback that only counts.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ZQ/Rts/Alsa.h"

namespace {

// Raised by the callback while the benchmark thread polls it. Relaxed order is enough, because the
// count publishes no other data.
std::atomic<int64_t> blocks{0};
void countBlock() { blocks.fetch_add(1, std::memory_order_relaxed); }

constexpr int64_t blocksPerIteration = 1000;

void BM_AlsaLoopPerBlock(benchmark::State& state) {
    const int bits = static_cast<int>(state.range(0)), channels = static_cast<int>(state.range(1));
    // The final 1 replaces a value already in the environment, so the run stays on the null PCM.
    setenv("ZQ_ALSA_PCM", "null", 1);
    if (ZQ_Rts_Alsa::classInit(countBlock) != ZQ_OK) return state.SkipWithError("classInit failed");
    auto* driver = static_cast<ZQ_Rts_Alsa*>(ZQ_Rts_Alsa::drivers.head.next->owner);
    ZQ_Rts::Mode* chosen = nullptr;
    // If init fails, chosen stays null, so the single test below covers both that and a missing
    // mode.
    if (driver->init() == ZQ_OK)
        driver->modes.forEach<ZQ_Rts::Mode>([&](ZQ_Rts::Mode* m) {
            // Testing chosen first keeps the first matching mode, as forEach goes on through the
            // rest.
            if (!chosen && m->rate == 48000 && m->bits == bits && m->channels == channels) chosen = m;
        });
    if (!chosen || driver->mode(chosen) != ZQ_OK) {
        ZQ_Rts_Alsa::classExit();
        return state.SkipWithError("the null PCM did not stream");
    }
    for (auto _ : state) {
        // Counts from wherever the stream has got to, since it keeps running between iterations:
        // from 5200, the wait ends at 6200 or just after.
        const int64_t start = blocks.load();
        const auto begun = std::chrono::steady_clock::now();
        while (blocks.load() < start + blocksPerIteration) std::this_thread::yield();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
    }
    driver->free();
    driver->exit();
    ZQ_Rts_Alsa::classExit();
    const double measured = static_cast<double>(state.iterations() * blocksPerIteration);
    // Rate and invert together give time divided by count: 1000 blocks in 2 ms show as 2 us per
    // block.
    state.counters["per_block"] =
        benchmark::Counter(measured, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Holds only while a block is 480 frames; 2 us per block then gives about 4.2 ns per frame.
    state.counters["per_frame"] =
        benchmark::Counter(measured * 480, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AlsaLoopPerBlock)->Args({16, 2})->Args({32, 4})->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
