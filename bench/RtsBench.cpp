// copyBuffer per sample for the conversions the back ends and the host use every block, beside a plain
// memcpy of the larger channel's bytes, which bounds any conversion of one block.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "ZQ/Rts/Rts.h"

namespace {

constexpr uint32_t kInt16 = 0x1002;
constexpr uint32_t kPacked24 = 0x1803;
constexpr uint32_t kInt32 = 0x2004;
constexpr uint32_t kFloat = 0x1002004;

int bytesPerSample(uint32_t format) { return static_cast<int>(format & 0xFF); }

// A channel over a block of busy samples: integers of the full width, floats within [-1, 1].
struct BenchChannel {
    ZQ_Rts::Chan chan;
    std::vector<uint8_t> bytes;

    BenchChannel(uint32_t format, int32_t n) : bytes(static_cast<size_t>(n) * bytesPerSample(format)) {
        chan.format = format;
        chan.count = n;
        chan.data = bytes.data();
        std::vector<int32_t> signal(n);
        zq_bench::fillSignal(signal.data(), n);
        const int width = bytesPerSample(format);
        for (int32_t i = 0; i < n; ++i) {
            if (format == kFloat) {
                const float x = static_cast<float>(signal[i]) * 0x1p-30f;
                std::memcpy(bytes.data() + i * width, &x, 4);
            } else {
                const int32_t word = signal[i] * 2;
                std::memcpy(bytes.data() + i * width, reinterpret_cast<const uint8_t*>(&word) + 4 - width,
                            width);
            }
        }
    }
};

void BM_RtsCopyBuffer(benchmark::State& state, uint32_t from, uint32_t to) {
    const auto n = static_cast<int32_t>(state.range(0));
    BenchChannel source(from, n), destination(to, n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZQ_Rts::copyBuffer(&destination.chan, &source.chan));
        benchmark::ClobberMemory();
    }
    zq_bench::reportSamples(state, n);
}

// The bound: the bytes of a block of 32-bit samples, the larger side of every pair above.
void BM_RtsMemcpyBound(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    std::vector<uint8_t> source(static_cast<size_t>(n) * 4, 1), destination(source.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    zq_bench::reportSamples(state, n);
}

BENCHMARK(BM_RtsMemcpyBound)->Arg(512)->Arg(4096);
BENCHMARK_CAPTURE(BM_RtsCopyBuffer, Int16ToFloat, kInt16, kFloat)->Arg(512)->Arg(4096);
BENCHMARK_CAPTURE(BM_RtsCopyBuffer, FloatToInt16, kFloat, kInt16)->Arg(512)->Arg(4096);
BENCHMARK_CAPTURE(BM_RtsCopyBuffer, Packed24ToFloat, kPacked24, kFloat)->Arg(512)->Arg(4096);
BENCHMARK_CAPTURE(BM_RtsCopyBuffer, FloatToPacked24, kFloat, kPacked24)->Arg(512)->Arg(4096);
BENCHMARK_CAPTURE(BM_RtsCopyBuffer, Int32ToFloat, kInt32, kFloat)->Arg(512)->Arg(4096);
BENCHMARK_CAPTURE(BM_RtsCopyBuffer, FloatToInt32, kFloat, kInt32)->Arg(512)->Arg(4096);
BENCHMARK_CAPTURE(BM_RtsCopyBuffer, FloatToFloat, kFloat, kFloat)->Arg(512)->Arg(4096);
// One channel of interleaved 16-bit stereo, as a wave device delivers it.
BENCHMARK_CAPTURE(BM_RtsCopyBuffer, InterleavedInt16ToFloat, 0x1004u, kFloat)->Arg(512);

}  // namespace
