// The plug-in file as a host loads it, its processReplacing timed beside the fused loop of the same
// arithmetic (bench/PluginFile.h). The two are timed in turns within each iteration, so that a busy
// machine slows both alike and their ratio holds; the ratio is what to compare.
//
//     zq_plugin_file_benchmarks                      the plug-in of this build
//     QORV_PLUGIN=/path/to/qorv.so zq_plugin_file_benchmarks   another build's, on the same reference
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/PluginFile.h"

namespace {

using zq_bench::FusedLoop;

constexpr int32_t kSamplesPerBatch = 16384;  // about 25 us at either block length

template <class Block>
double timeBatch(int32_t blocks, Block block) {
    const auto start = std::chrono::steady_clock::now();
    for (int32_t b = 0; b < blocks; ++b) block();
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Blocks of state.range(0) frames, in batches of kSamplesPerBatch samples. The benchmark's own time is
// the plug-in's batch; per_sample and fused_per_sample are each one's nanoseconds per sample, and
// ratio the plug-in's over the loop's.
void BM_PluginFileBesideFusedLoop(benchmark::State& state) {
    const auto frames = static_cast<int32_t>(state.range(0));
    AEffect* effect = zq_bench::loadPluginEffect(frames);
    if (!effect || effect->numInputs != 1 || effect->numOutputs != 2) {
        state.SkipWithError("the plug-in file gave no effect with one input and two outputs");
        return;
    }
    std::vector<float> input = zq_bench::pluginHostSignal(frames), left(frames), right(frames);
    float* inputs[] = {input.data()};
    float* outputs[] = {left.data(), right.data()};
    FusedLoop fused;
    const auto plugin = [&] { effect->processReplacing(effect, inputs, outputs, frames); };
    const auto reference = [&] { fused.run(input.data(), left.data(), right.data(), frames); };
    const int32_t blocks = kSamplesPerBatch / frames > 0 ? kSamplesPerBatch / frames : 1;
    timeBatch(blocks, plugin);
    timeBatch(blocks, reference);

    double pluginSeconds = 0.0, fusedSeconds = 0.0;
    bool pluginFirst = true;
    for (auto _ : state) {
        // Turn about, so that neither always runs on the caches and clock the other leaves.
        double p, f;
        if (pluginFirst) {
            p = timeBatch(blocks, plugin);
            f = timeBatch(blocks, reference);
        } else {
            f = timeBatch(blocks, reference);
            p = timeBatch(blocks, plugin);
        }
        pluginFirst = !pluginFirst;
        pluginSeconds += p;
        fusedSeconds += f;
        state.SetIterationTime(p);
    }
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);

    const double samples = static_cast<double>(state.iterations()) * blocks * frames;
    state.SetItemsProcessed(static_cast<int64_t>(samples));
    state.counters["per_sample"] = pluginSeconds * 1e9 / samples;
    state.counters["fused_per_sample"] = fusedSeconds * 1e9 / samples;
    state.counters["ratio"] = pluginSeconds / fusedSeconds;
}
BENCHMARK(BM_PluginFileBesideFusedLoop)->Arg(512)->Arg(4096)->UseManualTime()->MinTime(0.5);

}  // namespace
