// The LV2 plug-in's run beside the VST 2.x effect's processReplacing at block 512, each loaded from its
// file as hosts load it (the LV2 binary found by URI through lilv, qorv.so through its entry), in one
// run; the figure to read is the ratio of the two times per sample, printed at the end.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <lilv/lilv.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "vst2/Abi.h"

namespace {

constexpr uint32_t kBlock = 512;
constexpr double kRate = 48000.0;

// The same busy signal for both: a slow sine under noise, within full scale.
std::vector<float> signal() {
    std::vector<float> samples(kBlock);
    uint32_t noise = 12345u;
    for (uint32_t i = 0; i < kBlock; ++i) {
        noise = noise * 1664525u + 1013904223u;
        samples[i] =
            0.5f * static_cast<float>(i % 97) / 97.0f + static_cast<float>(noise >> 8) / 33554432.0f - 0.5f;
    }
    return samples;
}

intptr_t quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

void report(benchmark::State& state) {
    const auto samples = static_cast<double>(state.iterations()) * kBlock;
    state.SetItemsProcessed(static_cast<int64_t>(samples));
    state.counters["per_sample"] =
        benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Vst2ProcessReplacing(benchmark::State& state) {
    void* file = dlopen(QORV_PLUGIN_FILE, RTLD_NOW | RTLD_LOCAL);
    auto* entry =
        file ? reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(file, "VSTPluginMain")) : nullptr;
    AEffect* effect = entry ? entry(&quietHost) : nullptr;
    if (!effect) {
        state.SkipWithError("qorv.so did not load");
        return;
    }
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    std::vector<float> input = signal(), left(kBlock), right(kBlock);
    float* ins[] = {input.data()};
    float* outs[] = {left.data(), right.data()};
    for (auto _ : state) {
        effect->processReplacing(effect, ins, outs, kBlock);
        benchmark::ClobberMemory();
    }
    report(state);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}
BENCHMARK(Vst2ProcessReplacing);

void Lv2Run(benchmark::State& state) {
    setenv("LV2_PATH", QORV_LV2_PATH, 1);
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, "https://qorv.example/plugins/highpass");
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    LilvInstance* instance = plugin ? lilv_plugin_instantiate(plugin, kRate, nullptr) : nullptr;
    if (!instance) {
        state.SkipWithError("the LV2 plug-in did not load");
    } else {
        std::vector<float> input = signal(), left(kBlock), right(kBlock);
        float on = 1.0f, cutoff = 129.62964f;
        lilv_instance_connect_port(instance, 0, input.data());
        lilv_instance_connect_port(instance, 1, left.data());
        lilv_instance_connect_port(instance, 2, right.data());
        lilv_instance_connect_port(instance, 3, &on);
        lilv_instance_connect_port(instance, 4, &cutoff);
        lilv_instance_activate(instance);
        for (auto _ : state) {
            lilv_instance_run(instance, kBlock);
            benchmark::ClobberMemory();
        }
        report(state);
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
    lilv_node_free(uri);
    lilv_world_free(world);
}
BENCHMARK(Lv2Run);

// The console's report, and at its end the ratio of the two processor times per sample (of the
// medians, when the run was repeated).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && (run.aggregate_name.empty() || run.aggregate_name == "median"))
                perSample_[run.run_name.function_name] = run.GetAdjustedCPUTime() / kBlock;
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto vst = perSample_.find("Vst2ProcessReplacing"), lv2 = perSample_.find("Lv2Run");
        if (vst == perSample_.end() || lv2 == perSample_.end()) return;
        std::printf("block %u: LV2 run %.3f ns per sample, VST 2.x processReplacing %.3f: ratio %.3f\n",
                    kBlock, lv2->second, vst->second, lv2->second / vst->second);
    }

private:
    std::map<std::string, double> perSample_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
