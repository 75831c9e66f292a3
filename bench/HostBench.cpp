// The stand-alone host's block callback (conversion in, each instance's processReplacing, the stereo
// mix, conversion out) for 1, 4 and 32 connected instances, beside the same instances' processReplacing
// alone on the same block: the difference is the host's own share.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchSupport.h"
#include "HostBenchDriver.h"
#include "host/HostCallback.h"
#include "host/standalone/StandaloneHost.h"
#include "qorv/plugin/Entry.h"

namespace {

using qorv::host::StandaloneHost;

using host_bench::BenchDriver;
using host_bench::kBlock;
using host_bench::kRate;

std::vector<float> blockSignal() {
    std::vector<int32_t> fixed(kBlock);
    zq_bench::fillSignal(fixed.data(), kBlock);
    std::vector<float> samples(kBlock);
    for (int32_t i = 0; i < kBlock; ++i)
        samples[static_cast<size_t>(i)] = static_cast<float>(fixed[i]) * 0x1p-30f;
    return samples;
}

void reportFrames(benchmark::State& state) {
    zq_bench::reportSamples(state, kBlock);
    state.counters["instances"] = static_cast<double>(state.range(0));
}

// The host's whole block with every instance connected to the one input; the live mode's level
// metering on (1) or off (0, as in the window).
void BM_HostBlockCallback(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    const bool metering = state.range(1) != 0;
    qorv::host::SilentMenuBar menus;
    BenchDriver::signal = blockSignal();
    StandaloneHost host(menus, 0, host_bench::benchSetup());
    if (!host_bench::connectInstances(host, count)) {
        state.SkipWithError("an instance is not connected to the input");
        return;
    }
    host.setMetering(metering);
    for (int warm = 0; warm < 4; ++warm) StandaloneHost::blockCallback();
    if (BenchDriver::only->left == std::vector<float>(kBlock)) {
        state.SkipWithError("the host's outputs are silent");
        return;
    }
    for (auto _ : state) {
        StandaloneHost::blockCallback();
        benchmark::ClobberMemory();
    }
    reportFrames(state);
    host.shutDown();
}
BENCHMARK(BM_HostBlockCallback)->ArgNames({"instances", "metering"})->ArgsProduct({{1, 4, 32}, {0, 1}});

// The baseline: as many effects, made the same way, each processing the same block.
void BM_HostInstancesAlone(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    std::vector<AEffect*> effects;
    for (int k = 0; k < count; ++k) {
        AEffect* effect = VSTPluginMain(&qorv::host::hostCallback);
        if (!effect) {
            state.SkipWithError("the plug-in did not open");
            break;
        }
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
        effects.push_back(effect);
    }
    std::vector<float> input = blockSignal(), left(kBlock), right(kBlock);
    float* inputs[] = {input.data()};
    float* outputs[] = {left.data(), right.data()};
    for (int warm = 0; warm < 4; ++warm)
        for (AEffect* effect : effects) effect->processReplacing(effect, inputs, outputs, kBlock);
    for (auto _ : state) {
        for (AEffect* effect : effects) effect->processReplacing(effect, inputs, outputs, kBlock);
        benchmark::ClobberMemory();
    }
    reportFrames(state);
    for (AEffect* effect : effects) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}
BENCHMARK(BM_HostInstancesAlone)->ArgName("instances")->Arg(1)->Arg(4)->Arg(32);

}  // namespace
