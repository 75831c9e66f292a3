// What the benchmarks share: a test signal, the per-sample figures and the timing of an effect's
// blocks.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "ZQ/Sound/Soundpipe.h"

namespace zq_bench {

// A busy, deterministic signal within full scale: a square wave, a slow ramp and noise, so that
// the filter's state keeps moving and nothing is constant.
inline void fillSignal(int32_t* samples, int32_t n, uint32_t seed = 12345u) {
    uint32_t noise = seed;
    for (int32_t i = 0; i < n; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const int32_t square = (i / 37) % 2 ? (1 << 28) : -(1 << 28);
        const int32_t ramp = (i % 256) << 20;
        const int32_t hiss = static_cast<int32_t>(noise >> 4) - (1 << 27);
        samples[i] = square + ramp + hiss;
    }
}

// Samples per second as items, and their inverse, the time per sample (shown as e.g. "4.01ns"),
// which is the figure to compare.
inline void reportSamples(benchmark::State& state, int64_t samplesPerIteration) {
    const int64_t samples = state.iterations() * samplesPerIteration;
    state.SetItemsProcessed(samples);
    state.counters["per_sample"] = benchmark::Counter(
        static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// An effect made in code while a pipe is being built would join that pipe, so such a run is skipped.
inline bool outsideAnyPipe(benchmark::State& state) {
    if (!ZQ_Soundpipe::current) return true;
    state.SkipWithError("a pipe is being built");
    return false;
}

// Times `effect`'s block, on the buffers it was given, and reports `samplesPerBlock` for each.
template <class Effect>
void timeBlocks(benchmark::State& state, Effect& effect, int64_t samplesPerBlock) {
    for (auto _ : state) {
        effect.process();
        benchmark::ClobberMemory();
    }
    reportSamples(state, samplesPerBlock);
}

}  // namespace zq_bench
