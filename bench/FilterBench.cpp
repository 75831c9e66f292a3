// The high-pass loop on its own, next to the bare arithmetic of its step.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchSupport.h"
#include "ZQ/Effect/Hipass.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Soundpipe.h"

namespace {

constexpr int32_t kClock = 44100;
constexpr int32_t kCutoff = 1000;
constexpr uint32_t kCoefficient = 535616699u;  // what 1000 Hz at 44100 Hz must give

// The filter's step written out plainly over two arrays: one multiply and a few adds per sample, each
// step waiting on the last state. The high-pass loop's time over this one is what the effect adds
// around the arithmetic. Out of line and opaque to the optimiser, so it is compiled as a loop of its
// own, like the effect's.
__attribute__((noipa)) uint32_t bareChain(const int32_t* in, int32_t* out, int32_t n, uint32_t k,
                                          uint32_t z) {
    const uint32_t halfK = k >> 1;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t x = static_cast<uint32_t>(in[i]);
        const uint32_t u = x - z + 0x80000000u;
        z += static_cast<uint32_t>((static_cast<uint64_t>(u) * k) >> 32) - halfK;
        out[i] = static_cast<int32_t>(x - z);
    }
    return z;
}

// The same step arranged so that the state's own path is only subtract, multiply, shift, add: the
// offset goes in by flipping the top bit (equal to adding 2^31 modulo 2^32) before z is known, and
// k / 2 is taken from z while the multiply runs. The 64-bit holder keeps the compiler from moving
// either back onto the path. Same results bit for bit; this is the floor for this arithmetic.
__attribute__((noipa)) uint32_t scheduledChain(const int32_t* in, int32_t* out, int32_t n, uint32_t k,
                                               uint32_t z0) {
    const uint64_t k64 = k, halfK = k >> 1;
    uint64_t z = z0;
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t x = static_cast<uint32_t>(in[i]);
        const uint64_t u = static_cast<uint32_t>((x ^ 0x80000000u) - z);
        z = static_cast<uint32_t>((z - halfK) + ((u * k64) >> 32));
        out[i] = static_cast<int32_t>(static_cast<uint32_t>(x - z));
    }
    return static_cast<uint32_t>(z);
}

// A filter made in code, outside any pipe, between two buffers of one block.
struct FilterRig {
    ZQ_Buffer input;
    ZQ_Buffer output;
    ZQ_Effect_Hipass filter;

    explicit FilterRig(int32_t n) : input(n), output(n) {
        zq_bench::fillSignal(input.primary, n);
        filter.input = &input;
        filter.output = &output;
        filter.clock = kClock;
        filter.clockChanged();
        ZQ_FirstOrderFilter::m_f(&filter, ZQ_value::ofInt(kCutoff));
    }
};

void BM_HipassProcess(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    if (ZQ_Soundpipe::current) {
        state.SkipWithError("a pipe is being built");
        return;
    }
    FilterRig rig(n);
    if (rig.filter.coefficient.load() != kCoefficient) {
        state.SkipWithError("unexpected coefficient");
        return;
    }
    // The effect and the hand-written chain must agree bit for bit, or the comparison means nothing.
    std::vector<int32_t> expected(n);
    const uint32_t z = bareChain(rig.input.primary, expected.data(), n, kCoefficient, 0);
    rig.filter.process();
    for (int32_t i = 0; i < n; ++i) {
        if (rig.output.primary[i] != expected[i]) {
            state.SkipWithError("filter output differs from the bare chain");
            return;
        }
    }
    if (static_cast<uint32_t>(rig.filter.state) != z) {
        state.SkipWithError("filter state differs from the bare chain");
        return;
    }

    for (auto _ : state) {
        rig.filter.process();
        benchmark::ClobberMemory();
    }
    zq_bench::reportSamples(state, n);
}
BENCHMARK(BM_HipassProcess)->Arg(64)->Arg(512)->Arg(4096);

void BM_BareChain(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    std::vector<int32_t> in(n), out(n);
    zq_bench::fillSignal(in.data(), n);
    uint32_t z = 0;
    for (auto _ : state) {
        z = bareChain(in.data(), out.data(), n, kCoefficient, z);
        benchmark::DoNotOptimize(z);
        benchmark::ClobberMemory();
    }
    zq_bench::reportSamples(state, n);
}
BENCHMARK(BM_BareChain)->Arg(64)->Arg(512)->Arg(4096);

void BM_ScheduledChain(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    std::vector<int32_t> in(n), out(n), expected(n);
    zq_bench::fillSignal(in.data(), n);
    if (scheduledChain(in.data(), out.data(), n, kCoefficient, 0) !=
            bareChain(in.data(), expected.data(), n, kCoefficient, 0) ||
        out != expected) {
        state.SkipWithError("the scheduled chain differs from the bare chain");
        return;
    }
    uint32_t z = 0;
    for (auto _ : state) {
        z = scheduledChain(in.data(), out.data(), n, kCoefficient, z);
        benchmark::DoNotOptimize(z);
        benchmark::ClobberMemory();
    }
    zq_bench::reportSamples(state, n);
}
BENCHMARK(BM_ScheduledChain)->Arg(64)->Arg(512)->Arg(4096);

}  // namespace
