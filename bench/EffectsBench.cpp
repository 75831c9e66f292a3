// The library effects at block 512, each beside a plain loop over bare arrays that does the same
// per-sample arithmetic alone, so that what the effect adds (planes, modes, state) shows as the
// ratio of the two in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "BenchSupport.h"
#include "ZQ/Effect/Ampdet.h"
#include "ZQ/Effect/Arithmetic.h"
#include "ZQ/Effect/Bapass.h"
#include "ZQ/Effect/Dist.h"
#include "ZQ/Effect/Koef.h"
#include "ZQ/Effect/OneSidedLimiter.h"
#include "ZQ/Effect/Oper.h"
#include "ZQ/Gener/Exp.h"
#include "ZQ/Gener/White.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Soundpipe.h"

namespace {

constexpr int32_t kBlock = 512;
constexpr int32_t kClock = 48000;

// An effect made in code, outside any pipe, between buffers of one block.
template <class E>
struct Rig {
    ZQ_Buffer first{kBlock};
    ZQ_Buffer second{kBlock};
    ZQ_Buffer output{kBlock};
    // Declared after the buffers and so destroyed before them, which keeps the effect's pointers
    // to them valid for its whole life.
    E effect;

    Rig() {
        zq_bench::fillSignal(first.primary, kBlock);
        // The second seed changes only the noise; the square wave and the ramp are the same in
        // both inputs.
        zq_bench::fillSignal(second.primary, kBlock, 777u);
        // The clock is in place before a benchmark calls any setter on the effect.
        effect.clock = kClock;
    }
};

// The same signals as bare arrays for the plain loops.
struct Arrays {
    // The size goes in parentheses because braces around it would make a vector of one element
    // with the value 512.
    std::vector<int32_t> first = std::vector<int32_t>(kBlock);
    std::vector<int32_t> second = std::vector<int32_t>(kBlock);
    std::vector<int32_t> output = std::vector<int32_t>(kBlock);

    Arrays() {
        zq_bench::fillSignal(first.data(), kBlock);
        zq_bench::fillSignal(second.data(), kBlock, 777u);
    }
};

// While a pipe is being built the run is marked as skipped and the effect's block is never called.
template <class E>
void runEffect(benchmark::State& state, Rig<E>& rig) {
    if (zq_bench::outsideAnyPipe(state)) zq_bench::timeBlocks(state, rig.effect, kBlock);
}

// The block length as the effects see it, known only at run time, so that no plain loop is compiled
// for a fixed count.
int32_t opaqueBlock() {
    int32_t n = kBlock;
    // The compiler must assume that `n` was changed here, so it can no longer treat it as 512.
    benchmark::DoNotOptimize(n);
    return n;
}

template <class Loop>
void runPlain(benchmark::State& state, Loop loop) {
    // `loop` is a copy, but the lambdas capture by reference, so filter state and counters in the
    // caller carry over from one block to the next.
    for (auto _ : state) {
        loop();
        benchmark::ClobberMemory();
    }
    zq_bench::reportSamples(state, kBlock);
}

// The index is the benchmark's argument. The effects take the text and the plain loops pass the
// number to `ZQ_with_operation`, so the order here must match that function's numbering, or the
// two sides would time different operations.
const char* const kOperations[] = {"add", "sub", "mul", "div"};

void BM_Oper(benchmark::State& state) {
    Rig<ZQ_Effect_Oper> rig;
    rig.effect.input1 = &rig.first;
    rig.effect.input2 = &rig.second;
    rig.effect.output = &rig.output;
    ZQ_Effect_Oper::m_oper(&rig.effect, ZQ_value::ofText(kOperations[state.range(0)]));
    state.SetLabel(kOperations[state.range(0)]);
    runEffect(state, rig);
}
// Both ends of the range are included, which gives four runs, one for each name.
BENCHMARK(BM_Oper)->DenseRange(0, 3);

void BM_OperPlain(benchmark::State& state) {
    Arrays arrays;
    const int32_t n = opaqueBlock();
    int32_t *a = arrays.first.data(), *b = arrays.second.data(), *out = arrays.output.data();
    state.SetLabel(kOperations[state.range(0)]);
    // The operation arrives as the type of `op`, so it is a compile-time constant inside the loop
    // and is chosen once, outside the timed part.
    ZQ_with_operation(static_cast<int32_t>(state.range(0)), [&](auto op) {
        runPlain(state, [&] {
            for (int32_t i = 0; i < n; ++i)
                out[i] = ZQ_operate<decltype(op)::value, ZQ_TWO_SIGNALS>(a[i], b[i]);
        });
    });
}
BENCHMARK(BM_OperPlain)->DenseRange(0, 3);

void BM_Koef(benchmark::State& state) {
    Rig<ZQ_Effect_Koef> rig;
    rig.effect.input = &rig.first;
    rig.effect.output = &rig.output;
    ZQ_Effect_Koef::m_oper(&rig.effect, ZQ_value::ofText(kOperations[state.range(0)]));
    ZQ_Effect_Koef::m_k(&rig.effect, ZQ_value::ofFloat(0.7f));
    state.SetLabel(kOperations[state.range(0)]);
    runEffect(state, rig);
}
BENCHMARK(BM_Koef)->DenseRange(0, 3);

void BM_KoefPlain(benchmark::State& state) {
    Arrays arrays;
    const int32_t n = opaqueBlock();
    int32_t *a = arrays.first.data(), *out = arrays.output.data();
    int32_t k = 0;
    // The effect's own conversion supplies the integer constant, so both sides start from the same
    // 0.7. Hiding `k` from the optimiser then stops the loop from being specialised for its value.
    ZQ_Effect_Koef::constantFor(0.7f, k);
    benchmark::DoNotOptimize(k);
    state.SetLabel(kOperations[state.range(0)]);
    ZQ_with_operation(static_cast<int32_t>(state.range(0)), [&](auto op) {
        runPlain(state, [&] {
            for (int32_t i = 0; i < n; ++i)
                out[i] = ZQ_operate<decltype(op)::value, ZQ_SIGNAL_AND_CONSTANT>(a[i], k);
        });
    });
}
BENCHMARK(BM_KoefPlain)->DenseRange(0, 3);

template <class E>
void BM_Limiter(benchmark::State& state) {
    Rig<E> rig;
    rig.effect.input = &rig.first;
    rig.effect.output = &rig.output;
    // The level is in raw sample units. The test signal swings by hundreds of millions to both
    // sides of zero, so samples fall on both sides of the level.
    rig.effect.level = 1000;
    runEffect(state, rig);
}
BENCHMARK(BM_Limiter<ZQ_Effect_Gtzero>);
BENCHMARK(BM_Limiter<ZQ_Effect_Ltzero>);

// One baseline serves both limiters: a sample of -5 becomes 1000 and one of 2000 stays 2000.
void BM_LimiterPlain(benchmark::State& state) {
    Arrays arrays;
    const int32_t n = opaqueBlock();
    int32_t *a = arrays.first.data(), *out = arrays.output.data();
    int32_t level = 1000;
    benchmark::DoNotOptimize(level);
    runPlain(state, [&] {
        for (int32_t i = n - 1; i >= 0; --i) out[i] = std::max(a[i], level);
    });
}
BENCHMARK(BM_LimiterPlain);

void BM_Dist(benchmark::State& state) {
    Rig<ZQ_Effect_Dist> rig;
    rig.effect.input = &rig.first;
    rig.effect.output = &rig.output;
    ZQ_Effect_Dist::m_d(&rig.effect, ZQ_value::ofFloat(0.5f));
    ZQ_Effect_Dist::m_k(&rig.effect, ZQ_value::ofFloat(0.001f));
    runEffect(state, rig);
}
BENCHMARK(BM_Dist);

// The symmetric clipper's step with the effect's settings as constants.
void BM_DistPlain(benchmark::State& state) {
    Arrays arrays;
    const int32_t n = opaqueBlock();
    int32_t *x = arrays.first.data(), *out = arrays.output.data();
    // This effect is never run; its setters only work out the numbers for the loop, from the same
    // inputs as in `BM_Dist`, with the clock set before `m_k`.
    ZQ_Effect_Dist settings;
    ZQ_Effect_Dist::m_d(&settings, ZQ_value::ofFloat(0.5f));
    settings.clock = kClock;
    ZQ_Effect_Dist::m_k(&settings, ZQ_value::ofFloat(0.001f));
    const int32_t e = settings.threshold, k = settings.biasRate, width = 2 * settings.knee;
    int32_t z = 0;
    runPlain(state, [&] {
        for (int32_t i = 0; i < n; ++i) {
            // `v` is a quarter of the input less half the bias `z`; the factor 4 at the output
            // restores the scale.
            const int32_t v = ZQ_wrap_sub(x[i] >> 1, z) >> 1;
            const int32_t c = std::max(-e, std::min(v, e));
            const int32_t excess = ZQ_wrap_sub(v, c);
            // What exceeds the threshold is squeezed towards `width` and never reaches it. With
            // `e` 600, `width` 200 and `z` 0, an input of 4000 gives `v` 1000, `c` 600 and excess
            // 400; 200 * 400 / 600 is 133, so `y` is 733 and the output 2932. The sum is made in
            // 64 bits so that it cannot overflow.
            const int64_t divisor = int64_t{width} + (excess < 0 ? -int64_t{excess} : excess);
            const int64_t product = divisor == 0 ? 0 : int64_t{width} * excess;
            // The divisor is zero only when both the width and the excess are zero; dividing by 1
            // then adds nothing to `c`.
            const int32_t y = ZQ_wrap_add(c, static_cast<int32_t>(product / (divisor == 0 ? 1 : divisor)));
            // The bias moves by a small share of what clipping removed, and the next sample
            // subtracts it, so a lasting lopsidedness is gradually countered.
            z = ZQ_wrap_add(z, static_cast<int32_t>((int64_t{k} * ZQ_wrap_sub(v, y)) >> 32));
            // The multiplication is unsigned so that an overflow wraps instead of being undefined.
            out[i] = static_cast<int32_t>(4u * static_cast<uint32_t>(y));
        }
    });
}
BENCHMARK(BM_DistPlain);

void BM_Ampdet(benchmark::State& state) {
    Rig<ZQ_Effect_Ampdet> rig;
    rig.effect.input = &rig.first;
    rig.effect.output = &rig.output;
    // The second buffer, an input elsewhere, is an output here, as `rect` is in the plain loop.
    rig.effect.rectified = &rig.second;
    ZQ_Effect_Ampdet::m_f1(&rig.effect, ZQ_value::ofFloat(100.0f));
    ZQ_Effect_Ampdet::m_f2(&rig.effect, ZQ_value::ofFloat(5.0f));
    runEffect(state, rig);
}
BENCHMARK(BM_Ampdet);

void BM_AmpdetPlain(benchmark::State& state) {
    Arrays arrays;
    const int32_t n = opaqueBlock();
    int32_t *x = arrays.first.data(), *rect = arrays.second.data(), *out = arrays.output.data();
    int32_t rise = 0, fall = 0;
    // The same 100 and 5 as the effect is given, turned into per-sample factors before timing
    // starts.
    ZQ_Effect_Ampdet::factorFor(100.0f, kClock, rise);
    ZQ_Effect_Ampdet::factorFor(5.0f, kClock, fall);
    int32_t env = 0;
    runPlain(state, [&] {
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t a = ZQ_magnitude(x[i]);
            rect[i] = static_cast<int32_t>(a);
            // A magnitude below the envelope selects the factor made from 5, any other the one
            // made from 100, so the envelope rises and falls at different rates.
            const int32_t factor = a < static_cast<uint32_t>(env) ? fall : rise;
            env = ZQ_wrap_add(env, ZQ_mul_shift31(ZQ_wrap_sub(static_cast<int32_t>(a), env), factor));
            out[i] = env;
        }
    });
}
BENCHMARK(BM_AmpdetPlain);

void BM_Bapass(benchmark::State& state) {
    Rig<ZQ_Effect_Bapass> rig;
    rig.effect.input = &rig.first;
    rig.effect.output = &rig.output;
    ZQ_Effect_Bapass::m_f(&rig.effect, ZQ_value::ofFloat(1000.0f));
    ZQ_Effect_Bapass::m_q(&rig.effect, ZQ_value::ofFloat(0.5f));
    // A zero `c0` is taken to mean that the setters produced no coefficients, and the run is
    // skipped rather than timed.
    if (rig.effect.c0.load() == 0) {
        state.SkipWithError("no coefficients");
        return;
    }
    runEffect(state, rig);
}
BENCHMARK(BM_Bapass);

void BM_BapassPlain(benchmark::State& state) {
    Arrays arrays;
    const int32_t n = opaqueBlock();
    int32_t *x = arrays.first.data(), *out = arrays.output.data();
    ZQ_Effect_Bapass settings;
    settings.clock = kClock;
    ZQ_Effect_Bapass::m_f(&settings, ZQ_value::ofFloat(1000.0f));
    ZQ_Effect_Bapass::m_q(&settings, ZQ_value::ofFloat(0.5f));
    const int32_t c0 = settings.c0, c1 = settings.c1, c2 = settings.c2;
    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    runPlain(state, [&] {
        for (int32_t i = 0; i < n; ++i) {
            // The output combines the input's difference over two samples with the last two
            // outputs. The sum is kept unsigned because partial sums may wrap.
            uint32_t y = static_cast<uint32_t>(ZQ_mul_shift31(ZQ_wrap_sub(x[i], x2), c2));
            y += static_cast<uint32_t>(ZQ_mul_shift31(y2, c1)) - static_cast<uint32_t>(y2);
            y += 2u * static_cast<uint32_t>(y1) - 2u * static_cast<uint32_t>(ZQ_mul_shift31(y1, c0));
            // The older value must be moved first; storing `x[i]` in `x1` before this would lose
            // the previous sample. The outputs below follow the same order.
            x2 = x1;
            x1 = x[i];
            y2 = y1;
            y1 = static_cast<int32_t>(y);
            out[i] = y1;
        }
    });
}
BENCHMARK(BM_BapassPlain);

void BM_White(benchmark::State& state) {
    Rig<ZQ_Gener_White> rig;
    rig.effect.output = &rig.output;
    runEffect(state, rig);
}
BENCHMARK(BM_White);

void BM_WhitePlain(benchmark::State& state) {
    Arrays arrays;
    const int32_t n = opaqueBlock();
    int32_t* out = arrays.output.data();
    // Kept outside the loop's lambda so that each block continues the sequence instead of
    // repeating the first one.
    uint64_t seed = 1;
    runPlain(state, [&] {
        for (int32_t i = n - 1; i >= 0; --i) {
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            // The shift leaves 31 bits, which fit an int32_t, and the mask keeps 15 of them. A
            // masked 0 gives -1073741824 and 32767 gives 1073676288.
            out[i] = ((static_cast<int32_t>(seed >> 33) & 32767) - 16384) * 65536;
        }
    });
}
BENCHMARK(BM_WhitePlain);

// The envelope in its decay, one exponential per sample.
void BM_Exp(benchmark::State& state) {
    Rig<ZQ_Gener_Exp> rig;
    rig.effect.output = &rig.output;
    rig.effect.decay = 1000.0f;
    runEffect(state, rig);
}
BENCHMARK(BM_Exp);

void BM_ExpPlain(benchmark::State& state) {
    Arrays arrays;
    const int32_t n = opaqueBlock();
    int32_t* out = arrays.output.data();
    double settings[2] = {0.0, 1000.0};  // hold and decay
    // Without this the compiler could see that the hold is zero and drop the subtraction, or fold
    // in the division by a known decay.
    benchmark::DoNotOptimize(settings);
    const double hold = settings[0], decay = settings[1];
    int32_t elapsed = 0;
    runPlain(state, [&] {
        int32_t k = elapsed;
        for (int32_t i = 0; i < n; ++i, ++k) {
            // Time runs in seconds, so the decay of 1000 is very slow: sample 0 gives 33554432 and
            // sample 48000, one second on, still about 33520894.
            const double t = static_cast<double>(k) / kClock;
            out[i] = static_cast<int32_t>(std::exp(-(t - hold) / decay) * 33554432);
        }
        // The count is written back so that the next block goes on along the curve rather than
        // starting again at its peak.
        elapsed = k;
    });
}
BENCHMARK(BM_ExpPlain);

}  // namespace
