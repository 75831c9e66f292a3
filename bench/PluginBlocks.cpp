// A fixed number of host blocks through the plug-in file, or through the fused loop, and nothing
// else worth counting: run under callgrind twice with different block counts, the difference is the
// instructions of those blocks alone, the same on every run however busy the machine is
// (scripts/plugin-instructions.sh).
//
//     qorv_plugin_blocks plugin|fused FRAMES BLOCKS
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/PluginFile.h"

int main(int argc, char** argv) {
    const bool fused = argc == 4 && std::strcmp(argv[1], "fused") == 0;
    const int32_t frames = argc == 4 ? std::atoi(argv[2]) : 0;
    const long blocks = argc == 4 ? std::atol(argv[3]) : -1;
    if ((!fused && (argc != 4 || std::strcmp(argv[1], "plugin") != 0)) || frames <= 0 || blocks < 0) {
        std::fprintf(stderr, "usage: qorv_plugin_blocks plugin|fused FRAMES BLOCKS\n");
        return 2;
    }
    // The effect is made in both modes, so that only the blocks differ between them.
    AEffect* effect = zq_bench::loadPluginEffect(frames);
    if (!effect) {
        std::fprintf(stderr, "qorv_plugin_blocks: %s: no effect from VSTPluginMain\n",
                     zq_bench::pluginFile());
        return 1;
    }
    std::vector<float> input = zq_bench::pluginHostSignal(frames), left(frames), right(frames);
    float* inputs[] = {input.data()};
    float* outputs[] = {left.data(), right.data()};
    zq_bench::FusedLoop loop;
    for (long b = 0; b < blocks; ++b) {
        if (fused)
            loop.run(input.data(), left.data(), right.data(), frames);
        else
            effect->processReplacing(effect, inputs, outputs, frames);
    }
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    volatile float sink = left[frames - 1];
    (void)sink;
    return 0;
}
