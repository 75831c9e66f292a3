// What the plug-in timings hand a plug-in as its host, the same on Linux and on Windows: a host
// callback that answers only the version, and noise within full scale made from integers alone, so
// that the two builds' figures are taken over the very same samples.
#pragma once

#include <cstdint>
#include <vector>

#include "vst2/Abi.h"

namespace zq_bench {

inline intptr_t quietPluginHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

inline std::vector<float> pluginHostSignal(int32_t frames) {
    std::vector<float> samples(frames);
    uint32_t state = 12345u;
    for (float& s : samples) {
        state = state * 1664525u + 1013904223u;
        s = static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) * (1.0f / 16777216.0f);
    }
    return samples;
}

}  // namespace zq_bench
