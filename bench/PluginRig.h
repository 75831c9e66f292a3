// The plug-in as a host sees it: made through its entry with a host that only tells its version, at
// a chosen sample rate, and closed again by the host's request.
#pragma once

#include <cstdint>

#include "qorv/plugin/Entry.h"

namespace zq_bench {

// Answers the version request that the entry makes; nothing else is asked for here.
inline intptr_t quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

inline intptr_t dispatch(AEffect* effect, int32_t opcode, intptr_t value = 0, void* ptr = nullptr,
                         float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, 0, value, ptr, opt);
}

// The effect from its entry with the sample rate set: what a host has before its first block.
inline AEffect* readyEffect(float sampleRate) {
    AEffect* effect = VSTPluginMain(&quietHost);
    if (effect) dispatch(effect, effSetSampleRate, 0, nullptr, sampleRate);
    return effect;
}

class PluginRig {
public:
    static constexpr float kSampleRate = 48000.0f;
    static constexpr int32_t kStateParameter = 0;  // the on/off switch

    AEffect* effect = readyEffect(kSampleRate);

    PluginRig() = default;
    PluginRig(const PluginRig&) = delete;
    PluginRig& operator=(const PluginRig&) = delete;
    ~PluginRig() {
        if (effect) dispatch(effect, effClose);
    }

    void switchFilter(bool on) { effect->setParameter(effect, kStateParameter, on ? 1.0f : 0.0f); }
};

}  // namespace zq_bench
