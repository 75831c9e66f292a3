// The stand-alone host's block callback (conversion in, each instance's processReplacing, the stereo
// mix, conversion out) for 1, 4 and 32 connected instances, beside the same instances' processReplacing
// alone on the same block: the difference is the host's own share.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchSupport.h"
#include "host/HostCallback.h"
#include "host/standalone/StandaloneHost.h"
#include "qorv/plugin/Entry.h"

namespace {

using qorv::host::StandaloneHost;

constexpr int32_t kBlock = 256;
constexpr int32_t kRate = 48000;

std::vector<float> blockSignal() {
    std::vector<int32_t> fixed(kBlock);
    zq_bench::fillSignal(fixed.data(), kBlock);
    std::vector<float> samples(kBlock);
    for (int32_t i = 0; i < kBlock; ++i)
        samples[static_cast<size_t>(i)] = static_cast<float>(fixed[i]) * 0x1p-30f;
    return samples;
}

// One driver with one float input and two float outputs of kBlock frames, pointed at buffers of its
// own; the benchmark calls the block callback as its audio thread would.
class BenchDriver : public ZQ_Rts {
public:
    static inline ZQ_Chain classDrivers;
    static inline BenchDriver* only = nullptr;

    static ZQ_result classInit(ZQ_Rts::BlockCallback) {
        only = new BenchDriver;
        only->enlist(classDrivers);
        return ZQ_OK;
    }
    static void classExit() {
        deleteAll(classDrivers);
        only = nullptr;
    }

    BenchDriver() : ZQ_Rts("Bench") {}
    ZQ_result init() override {
        modes.insert(new Mode(kRate, 32, kBlock, 2));
        inputs.insert(channel(input.data()));
        return ZQ_OK;
    }
    ZQ_result mode(Mode* m) override {
        ZQ_Rts::mode(m);
        outputs.insert(channel(left.data()));
        outputs.insert(channel(right.data()));
        return ZQ_OK;
    }

    std::vector<float> input = blockSignal(), left = std::vector<float>(kBlock),
                       right = std::vector<float>(kBlock);

private:
    static Chan* channel(float* samples) {
        auto* chan = new Chan;
        chan->format = StandaloneHost::kFloatFormat;
        chan->count = kBlock;
        chan->data = reinterpret_cast<uint8_t*>(samples);
        return chan;
    }
};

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
    qorv::host::HostSetup setup;
    setup.driverClasses = {{&BenchDriver::classInit, &BenchDriver::classExit}};
    StandaloneHost host(menus, 0, setup);
    host.startUp();
    host.setMetering(metering);
    for (int k = 1; k < count; ++k) {
        host.command(StandaloneHost::kAdd);
        host.command(StandaloneHost::kConnectInput + 0);
    }
    for (int k = 0; k < count; ++k)
        if (host.instanceInput(k) != 0) {
            state.SkipWithError("an instance is not connected to the input");
            return;
        }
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
