// processReplacing of a plug-in file, timed the same way on Linux (qorv.so through dlopen) and on
// Windows (qorv.dll through LoadLibraryA, here under Wine), so that scripts/bench-windows.sh can set the
// two builds side by side on one machine. Beside each figure it prints a baseline timed in the same
// run: a plain loop that copies the block to both outputs.
//
//     qorv_process_timing PLUGIN
#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/HostSignal.h"
#include "bench/windows/MedianTiming.h"
#include "vst2/Abi.h"

namespace {

using Entry = AEffect* (*)(audioMasterCallback);

Entry loadEntry(const char* path) {
#if defined(_WIN32)
    HMODULE library = LoadLibraryA(path);
    return library
               ? reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(library, "VSTPluginMain")))
               : nullptr;
#else
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<Entry>(dlsym(library, "VSTPluginMain")) : nullptr;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qorv_process_timing PLUGIN\n");
        return 2;
    }
    const Entry entry = loadEntry(argv[1]);
    AEffect* effect = entry ? entry(&zq_bench::quietPluginHost) : nullptr;
    if (effect == nullptr) {
        std::fprintf(stderr, "qorv_process_timing: %s: no effect from VSTPluginMain\n", argv[1]);
        return 1;
    }
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher(effect, effSetBlockSize, 0, 512, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    for (const int32_t frames : {64, 512}) {
        std::vector<float> input = zq_bench::pluginHostSignal(frames), left(frames), right(frames);
        float* inputs[] = {input.data()};
        float* outputs[] = {left.data(), right.data()};
        volatile float sink = 0.0f;
        const double plugin = timing::nanosecondsPerSample(frames, [&] {
            effect->processReplacing(effect, inputs, outputs, frames);
            sink = left[frames - 1];
        });
        const double copy = timing::nanosecondsPerSample(frames, [&] {
            for (int32_t i = 0; i < frames; ++i) left[i] = right[i] = input[i];
            sink = left[frames - 1];
        });
        std::printf(
            "processReplacing %3d frames: %7.3f ns/sample   copy baseline %6.3f ns/sample   ratio %5.1f\n",
            static_cast<int>(frames), plugin, copy, plugin / copy);
    }
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    return 0;
}
