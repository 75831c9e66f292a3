// The stand-alone host's block callback, timed the same way on Linux and on Windows (here under Wine),
// so that scripts/bench-windows.sh can set the two builds side by side on one machine: 1, 4 and 32
// instances on one input, beside the same number of effects' processReplacing alone on the same block
// (the ratio is what the host's conversions and mix add).
//
//     qorv_block_timing
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/HostBenchDriver.h"
#include "bench/HostSignal.h"
#include "bench/windows/MedianTiming.h"
#include "host/DiscardedOutput.h"
#include "host/HostCallback.h"
#include "qorv/plugin/Entry.h"

namespace {

using host_bench::BenchDriver;
using host_bench::kBlock;
using qorv::host::StandaloneHost;

double effectsAlone(int count) {
    std::vector<AEffect*> effects;
    for (int k = 0; k < count; ++k) {
        AEffect* effect = VSTPluginMain(&qorv::host::hostCallback);
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(host_bench::kRate));
        effects.push_back(effect);
    }
    std::vector<float> input = zq_bench::pluginHostSignal(kBlock), left(kBlock), right(kBlock);
    float* inputs[] = {input.data()};
    float* outputs[] = {left.data(), right.data()};
    volatile float sink = 0.0f;
    const double took = timing::nanosecondsPerSample(kBlock, [&] {
        for (AEffect* effect : effects) effect->processReplacing(effect, inputs, outputs, kBlock);
        sink = left[kBlock - 1];
    });
    qorv::host::DiscardedOutput closing;  // the effect lists its empty widget slots as it closes
    for (AEffect* effect : effects) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    return took;
}

}  // namespace

int main() {
    BenchDriver::signal = zq_bench::pluginHostSignal(kBlock);
    for (const int count : {1, 4, 32}) {
        qorv::host::SilentMenuBar menus;
        StandaloneHost host(menus, 0, host_bench::benchSetup());
        if (!host_bench::connectInstances(host, count)) {
            std::fprintf(stderr, "qorv_block_timing: %d instances could not all be connected\n", count);
            return 1;
        }
        volatile float sink = 0.0f;
        const double block = timing::nanosecondsPerSample(kBlock, [&] {
            StandaloneHost::blockCallback();
            sink = BenchDriver::only->left[kBlock - 1];
        });
        {
            qorv::host::DiscardedOutput closing;
            host.shutDown();
        }
        const double alone = effectsAlone(count);
        std::printf(
            "block callback, %2d instances, %d frames: %8.3f ns/sample   effects alone %8.3f ns/sample   "
            "ratio %4.2f\n",
            count, static_cast<int>(kBlock), block, alone, block / alone);
    }
    return 0;
}
