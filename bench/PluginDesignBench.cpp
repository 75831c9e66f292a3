// What the order of the passes costs. One host block of 512 outside the framework: the host's floats
// to fixed point, the high-pass, and back into two outputs. Once pass after pass, as the plug-in runs
// it (with the pipe's two copies), and once with the conversions woven into the filter's loop eight
// samples at a time. The filter's loop waits on its multiply, so work between its blocks adds to the
// block's time, while work inside the loop fills the idle slots.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "ZQ/Effect/FirstOrderFilter.h"
#include "qorv/plugin/SampleConversion.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

constexpr int32_t kFrames = 512;

// The six arrays lie in one arena, each 4 KB page offset differently, so that no two of them alias
// in the processor's 4 KB store-to-load check; arrays allocated one after another would.
struct HostBlock {
    std::vector<char> arena;
    float *input, *left, *right;
    int32_t *in, *middle, *out;
    uint32_t k = 0, z = 0;

    HostBlock() : arena(8 * 8192) {
        char* base = arena.data() + (4096 - reinterpret_cast<uintptr_t>(arena.data()) % 4096);
        auto array = [&](int index) { return base + index * 8192 + index * 704; };
        input = reinterpret_cast<float*>(array(0));
        in = reinterpret_cast<int32_t*>(array(1));
        middle = reinterpret_cast<int32_t*>(array(2));
        out = reinterpret_cast<int32_t*>(array(3));
        left = reinterpret_cast<float*>(array(4));
        right = reinterpret_cast<float*>(array(5));
        std::vector<int32_t> fixed(kFrames);
        zq_bench::fillSignal(fixed.data(), kFrames);
        for (int32_t i = 0; i < kFrames; ++i) input[i] = static_cast<float>(fixed[i]) / 1073741824.0f;
        ZQ_FirstOrderFilter::coefficientFor(1500, 44100, k);
    }

    // The state stays local: a store through `to` might otherwise change a member, which would
    // reload it every sample.
    void filter(const int32_t* from, int32_t* to) {
        const uint32_t kk = k, halfK = k >> 1;
        uint32_t state = z;
        for (int32_t i = 0; i < kFrames; ++i) {
            state = ZQ_lowpass_step(state, from[i], kk, halfK);
            to[i] = static_cast<int32_t>(static_cast<uint32_t>(from[i]) - state);
        }
        z = state;
    }

    void separatePasses() {
        qorv::plugin::toFixed(input, in, kFrames);
        std::memmove(middle, in, sizeof(int32_t) * kFrames);
        filter(in, middle);
        std::memmove(out, middle, sizeof(int32_t) * kFrames);
        qorv::plugin::fromFixed(out, left, right, kFrames);
    }

#if defined(__x86_64__)
    void interleaved() {
        const __m128 low = _mm_set1_ps(-1.0f), high = _mm_set1_ps(1.0f);
        const __m128 up = _mm_set1_ps(1073741824.0f), down = _mm_set1_ps(9.313225746154785e-10f);
        const uint32_t kk = k, halfK = k >> 1;
        uint32_t state = z;
        alignas(16) int32_t x[8], y[8];
        for (int32_t i = 0; i < kFrames; i += 8) {
            for (int32_t h = 0; h < 8; h += 4) {
                const __m128 v = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(&input[i + h]), low), high);
                _mm_store_si128(reinterpret_cast<__m128i*>(x + h), _mm_cvttps_epi32(_mm_mul_ps(v, up)));
            }
            for (int32_t j = 0; j < 8; ++j) {
                state = ZQ_lowpass_step(state, x[j], kk, halfK);
                y[j] = static_cast<int32_t>(static_cast<uint32_t>(x[j]) - state);
            }
            for (int32_t h = 0; h < 8; h += 4) {
                const __m128 v = _mm_mul_ps(
                    _mm_cvtepi32_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(y + h))), down);
                _mm_storeu_ps(&left[i + h], v);
                _mm_storeu_ps(&right[i + h], v);
            }
        }
        z = state;
    }
#endif
};

void BM_HostBlockSeparatePasses(benchmark::State& state) {
    HostBlock block;
    for (auto _ : state) {
        block.separatePasses();
        benchmark::ClobberMemory();
    }
    zq_bench::reportSamples(state, kFrames);
}
BENCHMARK(BM_HostBlockSeparatePasses);

#if defined(__x86_64__)
void BM_HostBlockInterleaved(benchmark::State& state) {
    // Both orders must give the same samples, or the comparison means nothing.
    HostBlock passes, woven;
    for (int round = 0; round < 3; ++round) {
        passes.separatePasses();
        woven.interleaved();
    }
    const auto bytes = sizeof(float) * kFrames;
    if (std::memcmp(passes.left, woven.left, bytes) != 0 ||
        std::memcmp(passes.right, woven.right, bytes) != 0 || passes.z != woven.z) {
        state.SkipWithError("the interleaved block differs from the separate passes");
        return;
    }
    for (auto _ : state) {
        woven.interleaved();
        benchmark::ClobberMemory();
    }
    zq_bench::reportSamples(state, kFrames);
}
BENCHMARK(BM_HostBlockInterleaved);
#endif

}  // namespace
