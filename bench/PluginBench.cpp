// The plug-in through its binary interface: a host block in processReplacing, with normal and with
// denormal input, next to the plug-in's own pipe run without the wrapper, and the time from the entry
// to an effect ready to process.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "BenchSupport.h"
#include "PluginRig.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Soundpipe.h"
#include "qorv/plugin/MainVst.h"
#include "qorv/plugin/SampleConversion.h"
#include "vst2/FlushDenormals.h"

namespace {

using zq_bench::PluginRig;

constexpr float kFromFixed = 1.0f / 1073741824.0f;  // 2^-30: full scale to 1.0

// The benchmarks' signal as a host hands it over, in floats within full scale.
std::vector<float> hostSignal(int32_t n) {
    std::vector<int32_t> fixed(n);
    zq_bench::fillSignal(fixed.data(), n);
    std::vector<float> samples(n);
    for (int32_t i = 0; i < n; ++i) samples[i] = static_cast<float>(fixed[i]) * kFromFixed;
    return samples;
}

// A host's block of one input and two outputs, the filter on and past any crossfade.
void BM_PluginProcessReplacing(benchmark::State& state) {
    const auto frames = static_cast<int32_t>(state.range(0));
    PluginRig rig;
    if (!rig.effect || rig.effect->numInputs != 1 || rig.effect->numOutputs != 2) {
        state.SkipWithError("the plug-in did not open with one input and two outputs");
        return;
    }
    rig.switchFilter(true);
    std::vector<float> input = hostSignal(frames), left(frames), right(frames);
    float* inputs[] = {input.data()};
    float* outputs[] = {left.data(), right.data()};
    for (int warm = 0; warm < 4; ++warm) rig.effect->processReplacing(rig.effect, inputs, outputs, frames);
    if (left == std::vector<float>(frames) || left != right) {
        state.SkipWithError("the plug-in's outputs are silent or differ");
        return;
    }
    for (auto _ : state) {
        rig.effect->processReplacing(rig.effect, inputs, outputs, frames);
        benchmark::ClobberMemory();
    }
    zq_bench::reportSamples(state, frames);
}
BENCHMARK(BM_PluginProcessReplacing)->Arg(64)->Arg(512);

#if defined(__x86_64__)
// A host block of 512 whose samples are all normal (0) or all denormal (1), on a thread whose
// flush-to-zero and denormals-are-zero are off, as some hosts leave them: the two must cost the same.
void BM_PluginDenormalInput(benchmark::State& state) {
    constexpr int32_t kFrames = 512;
    PluginRig rig;
    if (!rig.effect) {
        state.SkipWithError("the plug-in did not open");
        return;
    }
    rig.switchFilter(true);
    std::vector<float> input = hostSignal(kFrames), left(kFrames), right(kFrames);
    if (state.range(0) != 0) {
        // Denormals of both signs and many sizes, as a decaying tail leaves them.
        for (int32_t i = 0; i < kFrames; ++i)
            input[i] = (i % 2 ? -1.0f : 1.0f) * std::numeric_limits<float>::min() / float(2 + i % 1000);
    }
    float* inputs[] = {input.data()};
    float* outputs[] = {left.data(), right.data()};
    const unsigned callerMode = _mm_getcsr();
    _mm_setcsr(callerMode & ~(FlushDenormals::kFlushToZero | FlushDenormals::kDenormalsAreZero));
    for (auto _ : state) {
        rig.effect->processReplacing(rig.effect, inputs, outputs, kFrames);
        benchmark::ClobberMemory();
    }
    _mm_setcsr(callerMode);
    zq_bench::reportSamples(state, kFrames);
}
BENCHMARK(BM_PluginDenormalInput)->ArgName("denormal")->Arg(0)->Arg(1);
#endif

// The two conversions alone, on a block of 512: the host's floats into the pipe's input, and the
// pipe's output into both of the host's outputs.
void BM_PluginSamplesToFixed(benchmark::State& state) {
    const std::vector<float> in = hostSignal(512);
    std::vector<int32_t> out(512);
    for (auto _ : state) {
        qorv::plugin::toFixed(in.data(), out.data(), 512);
        benchmark::ClobberMemory();
    }
    zq_bench::reportSamples(state, 512);
}
BENCHMARK(BM_PluginSamplesToFixed);

void BM_PluginSamplesFromFixed(benchmark::State& state) {
    std::vector<int32_t> in(512);
    zq_bench::fillSignal(in.data(), 512);
    std::vector<float> left(512), right(512);
    for (auto _ : state) {
        qorv::plugin::fromFixed(in.data(), left.data(), right.data(), 512);
        benchmark::ClobberMemory();
    }
    zq_bench::reportSamples(state, 512);
}
BENCHMARK(BM_PluginSamplesFromFixed);

// The same plug-in's pipe at the host's block length, run directly: the block above without the
// conversions to and from fixed point, the copy to the second output and the call through the record.
void BM_PluginPipeOnly(benchmark::State& state) {
    const auto frames = static_cast<int32_t>(state.range(0));
    PluginRig rig;
    if (!rig.effect) {
        state.SkipWithError("the plug-in did not open");
        return;
    }
    rig.switchFilter(true);
    auto* plugin = static_cast<ZQ_Main_Vst*>(static_cast<AudioEffect*>(rig.effect->object));
    auto* pipe = static_cast<ZQ_Soundpipe*>(plugin->application.objects[ZQ_Application::kPipe]);
    auto* input = static_cast<ZQ_Buffer*>(plugin->application.objects[ZQ_Application::kInputBuffer]);
    if (!pipe || !input || input->capacity < frames) {
        state.SkipWithError("the plug-in's pipe is missing or too short");
        return;
    }
    zq_bench::fillSignal(input->primary, frames);
    ZQ_Soundpipe::m_bl(pipe, ZQ_value::ofInt(frames));
    for (int warm = 0; warm < 4; ++warm) pipe->process();
    for (auto _ : state) {
        pipe->process();
        benchmark::ClobberMemory();
    }
    zq_bench::reportSamples(state, frames);
}
BENCHMARK(BM_PluginPipeOnly)->Arg(64)->Arg(512);

// From the entry to an effect that has its sample rate; the close that follows is not timed.
void BM_PluginEntryToReady(benchmark::State& state) {
    for (auto _ : state) {
        AEffect* effect = zq_bench::readyEffect(PluginRig::kSampleRate);
        benchmark::DoNotOptimize(effect);
        state.PauseTiming();
        if (!effect) {
            state.SkipWithError("the entry gave no effect");
            break;
        }
        zq_bench::dispatch(effect, effClose);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PluginEntryToReady)->Unit(benchmark::kMicrosecond);

// The whole life of an effect without a block: entry, sample rate and close, timed together.
void BM_PluginEntryToClosed(benchmark::State& state) {
    for (auto _ : state) {
        AEffect* effect = zq_bench::readyEffect(PluginRig::kSampleRate);
        if (!effect) {
            state.SkipWithError("the entry gave no effect");
            break;
        }
        zq_bench::dispatch(effect, effClose);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PluginEntryToClosed)->Unit(benchmark::kMicrosecond);

}  // namespace
