// The plug-in file as a host loads it (dlopen, then VSTPluginMain), and the loop it is measured
// against: the same arithmetic as its steady block in one pass, written out here on its own (clip,
// scale by 2^30, the filter step, back by 2^-30, the two stores).
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "ZQ/Effect/FirstOrderFilter.h"
#include "bench/HostSignal.h"
#include "vst2/Abi.h"

namespace zq_bench {

constexpr float kPluginRate = 48000.0f;

// The file this build made, or the one QORV_PLUGIN names (another build's, to compare on one machine).
inline const char* pluginFile() {
    const char* chosen = std::getenv("QORV_PLUGIN");
    return chosen && *chosen ? chosen : QORV_PLUGIN_FILE;
}

// An effect from the file's entry, set up as hosts do before their first block, the filter on; null
// when the file does not load or gives none. The file stays loaded, as hosts keep it.
inline AEffect* loadPluginEffect(int32_t blockSize) {
    static void* library = dlopen(pluginFile(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    using Entry = AEffect* (*)(audioMasterCallback);
    const auto entry = reinterpret_cast<Entry>(dlsym(library, "VSTPluginMain"));
    AEffect* effect = entry ? entry(&quietPluginHost) : nullptr;
    if (!effect) return nullptr;
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, kPluginRate);
    effect->dispatcher(effect, effSetBlockSize, 0, blockSize, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    effect->setParameter(effect, 0, 1.0f);
    return effect;
}

// What the plug-in's block costs at the least. Its cutoff is its own; the time does not depend on it.
class FusedLoop {
public:
    static constexpr int32_t kCutoff = 1000;  // Hz

    FusedLoop() { ZQ_FirstOrderFilter::coefficientFor(kCutoff, static_cast<int32_t>(kPluginRate), k_); }

    // Not inlined, so that an instruction count can name it.
    __attribute__((noinline)) void run(const float* input, float* left, float* right, int32_t frames) {
        const uint32_t k = k_, halfK = k_ >> 1;
        uint32_t z = z_;
        for (int32_t i = 0; i < frames; ++i) {
            const int32_t x = clipToFixed(input[i]);
            z = ZQ_lowpass_step(z, x, k, halfK);
            const float y = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(x) - z)) * 0x1p-30f;
            left[i] = y;
            right[i] = y;
        }
        z_ = z;
    }

private:
    static int32_t clipToFixed(float v) {
#if defined(__x86_64__)
        __m128 x = _mm_set_ss(v);
        x = _mm_and_ps(x, _mm_cmpord_ss(x, x));
        x = _mm_min_ss(_mm_max_ss(x, _mm_set_ss(-1.0f)), _mm_set_ss(1.0f));
        return _mm_cvttss_si32(_mm_mul_ss(x, _mm_set_ss(0x1p30f)));
#else
        v = v == v ? v : 0.0f;
        v = v > 1.0f ? 1.0f : v < -1.0f ? -1.0f : v;
        return static_cast<int32_t>(v * 0x1p30f);
#endif
    }

    uint32_t k_ = 0;
    uint32_t z_ = 0;
};

}  // namespace zq_bench
