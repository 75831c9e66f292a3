// The fixed-point transform per block of 256, 1024 and 4096 points, beside the kissfft library's
// complex transform of the same size in the same run (Debian builds kissfft for float samples only;
// it has no 32-bit fixed-point library), and the noise gate per block of 1024 points.
#include <benchmark/benchmark.h>

#include <kiss_fft.h>

#include <cstdint>
#include <vector>

#include "BenchSupport.h"
#include "ZQ/Fourier/Noisegate.h"
#include "ZQ/Fourier/Transform.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Soundpipe.h"

namespace {

int32_t sizeFor(int32_t points) {
    int32_t s = 0;
    while ((2 << s) < points) ++s;
    return s;
}

// A forward transform made in code, outside any pipe, over one block of `points` samples.
struct TransformRig {
    ZQ_Buffer input;
    ZQ_Fourier_Transform transform;

    explicit TransformRig(int32_t points) : input(points) {
        zq_bench::fillSignal(input.primary, points);
        transform.input = &input;
        transform.setSize(sizeFor(points));
    }
};

void BM_FourierForward(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    if (!zq_bench::outsideAnyPipe(state)) return;
    TransformRig rig(n);
    if (rig.transform.points() != n) {
        state.SkipWithError("the transform has no buffers");
        return;
    }
    zq_bench::timeBlocks(state, rig.transform, n);
}
BENCHMARK(BM_FourierForward)->Arg(256)->Arg(1024)->Arg(4096);

// The same work for kissfft: the block, real, into a complex spectrum of as many points.
void BM_KissfftForward(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    kiss_fft_cfg plan = kiss_fft_alloc(n, 0, nullptr, nullptr);
    if (!plan) {
        state.SkipWithError("kiss_fft_alloc failed");
        return;
    }
    std::vector<int32_t> samples(n);
    zq_bench::fillSignal(samples.data(), n);
    std::vector<kiss_fft_cpx> in(n), out(n);
    for (int32_t j = 0; j < n; ++j) in[j] = {static_cast<float>(samples[j]) / 1073741824.0f, 0.0f};
    for (auto _ : state) {
        kiss_fft(plan, in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    kiss_fft_free(plan);
    zq_bench::reportSamples(state, n);
}
BENCHMARK(BM_KissfftForward)->Arg(256)->Arg(1024)->Arg(4096);

// The gate over a spectrum of 1024 points, learning from the signal that spectrum comes from, in a pipe
// of 1024-sample blocks as a script builds it (the pipe also runs the gate's delay line).
void BM_NoisegateBlock(benchmark::State& state) {
    constexpr int32_t n = 1024;
    if (!zq_bench::outsideAnyPipe(state)) return;
    auto* pipe = new ZQ_Soundpipe;
    pipe->blockLength = n;
    ZQ_Soundpipe::current = pipe;
    auto* signal = new ZQ_Buffer;
    auto* analysis = new ZQ_Fourier_Transform;
    analysis->input = signal;
    analysis->setSize(sizeFor(n));
    auto* gate = new ZQ_Fourier_Noisegate;
    ZQ_Soundpipe::current = nullptr;
    ZQ_Fourier_Noisegate::m_i(gate, ZQ_value::ofObject(analysis->spectrum));
    ZQ_Fourier_Noisegate::m_s(gate, ZQ_value::ofObject(signal));
    ZQ_Fourier_Noisegate::m_o1(gate, ZQ_EMPTY);
    ZQ_Fourier_Noisegate::m_o2(gate, ZQ_EMPTY);
    ZQ_Fourier_Noisegate::m_a(gate, ZQ_value::ofInt(1));
    zq_bench::fillSignal(signal->primary, n);
    if (gate->points() != n) {
        state.SkipWithError("the gate is not sized");
    } else {
        for (auto _ : state) {
            pipe->process();
            benchmark::ClobberMemory();
        }
        zq_bench::reportSamples(state, n);
    }
    delete gate;
    delete analysis;
    delete signal;
    delete pipe;
}
BENCHMARK(BM_NoisegateBlock);

}  // namespace
