// The delay line's block at 1, 8 and 64 taps, beside a plain loop that makes the same ring reads
// with one multiply-add each: the difference is what walking the plan, the group's gain, output and
// feedback cost.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchSupport.h"
#include "ZQ/Effect/Deline.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Soundpipe.h"

namespace {

constexpr int32_t kBlock = 512;
constexpr int32_t kAmplitude = 1288490188;  // 0.6 with 31 fraction bits
constexpr uint32_t kRingMask = ZQ_Effect_Deline::kRingLength - 1;

// Tap j of `taps` reads this many samples back, less one: spread over the ring, none a multiple of
// another's so that reads do not fall into step.
int32_t tapTime(int32_t j, int32_t taps) { return 37 + j * (60000 / taps) + (j * 7919) % 97; }

void reportTaps(benchmark::State& state, int32_t taps) {
    zq_bench::reportSamples(state, kBlock);
    state.counters["per_tap"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock * taps,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One group of `taps` taps with feedback, writing one output; made in code, outside any pipe.
struct DelineRig {
    ZQ_Buffer input{kBlock};
    ZQ_Buffer output{kBlock};
    ZQ_Effect_Deline line;

    explicit DelineRig(int32_t taps) {
        zq_bench::fillSignal(input.primary, kBlock);
        line.input = &input;
        ZQ_Effect_Deline::Group* group = line.addGroup();
        if (!group) return;
        group->output = &output;
        group->feedback = 2516582;  // 0.3 with 23 fraction bits
        for (int32_t j = 0; j < taps; ++j) {
            ZQ_Effect_Deline::Delay* delay = line.addDelay(group);
            if (!delay) return;
            delay->time = static_cast<float>(tapTime(j, taps));
            delay->inSamples = true;
            delay->amplitude = kAmplitude / taps;
        }
    }
};

void BM_DelineProcess(benchmark::State& state) {
    const auto taps = static_cast<int32_t>(state.range(0));
    if (!zq_bench::outsideAnyPipe(state)) return;
    DelineRig rig(taps);
    if (!rig.line.hasStorage() || rig.line.planLength != 4 + 2 * taps) {
        state.SkipWithError("the delay line could not be configured");
        return;
    }
    for (auto _ : state) {
        // As the pipe runs it: the plan is compiled before every block.
        rig.line.prepare();
        rig.line.process();
        benchmark::ClobberMemory();
    }
    reportTaps(state, taps);
}
BENCHMARK(BM_DelineProcess)->Arg(1)->Arg(8)->Arg(64);

// The baseline: the same ring, the same reads, one multiply-add per tap and the ring written once per
// sample, with the offsets and amplitudes in plain arrays.
void BM_PlainRingTaps(benchmark::State& state) {
    const auto taps = static_cast<int32_t>(state.range(0));
    std::vector<int32_t> ring(ZQ_Effect_Deline::kRingLength), input(kBlock), output(kBlock);
    std::vector<int32_t> offsets(taps), amplitudes(taps, kAmplitude / taps);
    for (int32_t j = 0; j < taps; ++j) offsets[j] = tapTime(j, taps);
    zq_bench::fillSignal(input.data(), kBlock);
    uint32_t position = 0;
    for (auto _ : state) {
        for (int32_t k = 0; k < kBlock; ++k) {
            uint32_t sum = 0;
            for (int32_t j = 0; j < taps; ++j) {
                const int64_t tap = ring[(position + static_cast<uint32_t>(offsets[j]) + 1u) & kRingMask];
                sum += static_cast<uint32_t>((tap * amplitudes[j]) >> 31);
            }
            output[k] = static_cast<int32_t>(sum);
            ring[position] = input[k];
            position = (position - 1u) & kRingMask;
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    reportTaps(state, taps);
}
BENCHMARK(BM_PlainRingTaps)->Arg(1)->Arg(8)->Arg(64);

}  // namespace
