// The frequency multipliers, pitch shifters and the oversampler, each beside a plain loop that does
// only its core work over the same data, in the same run: ns per input sample (per output sample for
// the oversampler).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "ZQ/Effect/Freqmul.h"
#include "ZQ/Effect/Oversam.h"
#include "ZQ/Effect/Shift.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Soundpipe.h"

namespace {

constexpr int32_t kBlock = 512;
constexpr int32_t kClock = 48000;

// A sine of 128 samples a period at a third of full scale: periodic, so that the multipliers find
// their crossings, with a little noise so that nothing is constant.
void fillPeriodic(int32_t* samples, int32_t n, int32_t offset) {
    uint32_t noise = 99u;
    for (int32_t i = 0; i < n; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double phase = 2 * M_PI * ((offset + i) % 128) / 128.0;
        samples[i] = static_cast<int32_t>((1 << 28) * std::sin(phase)) + static_cast<int32_t>(noise >> 22);
    }
}

// An effect made in code, outside any pipe, between an input and an output buffer. The effects are
// large (their rings), so they live on the heap.
template <class Effect>
struct Rig {
    ZQ_Buffer input;
    ZQ_Buffer output;
    std::unique_ptr<Effect> effect = std::make_unique<Effect>();

    Rig(int32_t inLength, int32_t outLength) : input(inLength), output(outLength) {
        fillPeriodic(input.primary, inLength, 0);
        effect->input = &input;
        effect->output = &output;
        effect->clock = kClock;
        effect->clockChanged();
    }
};

template <class Effect>
void runMultiplier(benchmark::State& state) {
    if (!zq_bench::outsideAnyPipe(state)) return;
    Rig<Effect> rig(kBlock, kBlock);
    rig.effect->factor = static_cast<int32_t>(state.range(0));
    zq_bench::timeBlocks(state, *rig.effect, kBlock);
}

void BM_FreqmulProcess(benchmark::State& state) { runMultiplier<ZQ_Effect_Freqmul>(state); }
BENCHMARK(BM_FreqmulProcess)->Arg(2)->Arg(4);

void BM_NefreqmulProcess(benchmark::State& state) { runMultiplier<ZQ_Effect_Nefreqmul>(state); }
BENCHMARK(BM_NefreqmulProcess)->Arg(2)->Arg(4);

// The multiplier's memory work alone: each input sample written k times into a masked ring, one
// output sample read every k ring samples.
void BM_FreqmulBaselineRing(benchmark::State& state) {
    const auto k = static_cast<uint32_t>(state.range(0));
    constexpr uint32_t kMask = ZQ_Effect_Freqmul::kRingMask;
    std::vector<int32_t> ring(ZQ_Effect_Freqmul::kRingSize), in(kBlock), out(kBlock);
    fillPeriodic(in.data(), kBlock, 0);
    uint32_t w = 0, r = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < kBlock; ++i)
            for (uint32_t c = 0; c < k; ++c) ring[w = (w + 1) & kMask] = in[i];
        for (int32_t j = 0; j < kBlock; ++j) out[j] = ring[r = (r + k) & kMask];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    zq_bench::reportSamples(state, kBlock);
}
BENCHMARK(BM_FreqmulBaselineRing)->Arg(2)->Arg(4);

template <class Effect>
void runShifter(benchmark::State& state) {
    if (!zq_bench::outsideAnyPipe(state)) return;
    Rig<Effect> rig(kBlock, kBlock);
    rig.effect->step = static_cast<int32_t>(state.range(0));
    zq_bench::timeBlocks(state, *rig.effect, kBlock);
}

// A fifth up.
void BM_ShiftProcess(benchmark::State& state) { runShifter<ZQ_Effect_Shift>(state); }
BENCHMARK(BM_ShiftProcess)->Arg(-8192);

void BM_NshiftProcess(benchmark::State& state) { runShifter<ZQ_Effect_Nshift>(state); }
BENCHMARK(BM_NshiftProcess)->Arg(-8192);

// The shifters' floating-point core alone: the two squared-sine windows of a sweeping phase and the
// blend of two ring samples by them.
void BM_ShiftBaselineWindows(benchmark::State& state) {
    const int32_t window = ZQ_ShiftBase::kDefaultSpan, step = -8192;
    const double toAngle = M_PI / (2.0 * window);
    std::vector<int32_t> in(kBlock), out(kBlock);
    fillPeriodic(in.data(), kBlock, 0);
    int32_t phase = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < kBlock; ++i) {
            phase += step;
            if (phase < 0) phase += window;
            const double a = std::sin(phase * toAngle), b = std::sin((phase + window) * toAngle);
            out[i] = static_cast<int32_t>(in[i] * (a * a) + in[(i + 7) % kBlock] * (b * b));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    zq_bench::reportSamples(state, kBlock);
}
BENCHMARK(BM_ShiftBaselineWindows);

// Per output sample: 8 of them per input sample.
void BM_OversamProcess(benchmark::State& state) {
    if (!zq_bench::outsideAnyPipe(state)) return;
    Rig<ZQ_Effect_Oversam> rig(kBlock, 8 * kBlock);
    zq_bench::timeBlocks(state, *rig.effect, 8 * kBlock);
}
BENCHMARK(BM_OversamProcess);

// The blend of two tangents alone, with the slopes taken once per input sample.
void BM_OversamBaselineBlend(benchmark::State& state) {
    std::vector<int32_t> in(kBlock), out(8 * kBlock);
    fillPeriodic(in.data(), kBlock, 0);
    for (auto _ : state) {
        int32_t a = 0, b = 0, c = 0, qa = 0, qb = 0;
        for (int32_t i = 0; i < kBlock; ++i) {
            qa = qb, a = b, b = c, c = in[i] / 8, qb = ((c - a) / 2) / 8;
            for (uint32_t f = 0; f < 8; ++f) {
                const uint32_t rest = 8 - f;
                out[8 * i + f] = static_cast<int32_t>(rest * (static_cast<uint32_t>(qa) * f + a) +
                                                      f * (static_cast<uint32_t>(b) - rest * qb));
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    zq_bench::reportSamples(state, 8 * kBlock);
}
BENCHMARK(BM_OversamBaselineBlend);

}  // namespace
