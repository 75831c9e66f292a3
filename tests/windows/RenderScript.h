// One fixed run of the plug-in, the same on every platform: a signal made from integers alone (so that
// no maths library of either platform takes part), cut into host blocks of many lengths, with the
// switch, the knob and the sample rate changed between them. The Linux build's plug-in renders it into
// a reference file at build time; the Windows build's must give the same floats, bit for bit.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "vst2/Abi.h"

namespace renderscript {

// What the run does before a stretch of host blocks.
struct Step {
    float rate;           // 0: keep the rate
    int32_t parameter;    // -1: none
    float value;          // the parameter's new host value
    int32_t frames;       // of this stretch
    int32_t blockFrames;  // the host's block length in it
};

inline const std::vector<Step>& steps() {
    static const std::vector<Step> kSteps = {
        {44100.0f, -1, 0.0f, 3000, 1300},  // pieces of 512, 512 and 276
        {0.0f, 1, 0.02f, 2000, 64},        // the cutoff near its bottom
        {0.0f, 0, 0.0f, 2000, 700},        // switched off: one piece of crossfade
        {0.0f, 0, 1.0f, 1500, 1},          // and on again, one frame a block
        {0.0f, 1, 0.9f, 2100, 513},        // the cutoff near its top
        {96000.0f, -1, 0.0f, 3000, 4096},  // a new rate: every coefficient again
        {48000.0f, 1, 0.5f, 2500, 37},
    };
    return kSteps;
}

inline float bitsToFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The input signal: noise of exact binary fractions, a slow square wave under it, and now and then a
// value the plug-in must clip (above 1, below -1, infinite, not a number) or a denormal.
inline std::vector<float> inputSignal(std::size_t frames) {
    std::vector<float> signal(frames);
    uint32_t state = 0x2545F491u;
    for (std::size_t i = 0; i < frames; ++i) {
        state = state * 1664525u + 1013904223u;
        const int32_t noise = static_cast<int32_t>(state >> 8) - (1 << 23);  // 24 bits
        const float square = (i / 300) % 2 == 0 ? 0.25f : -0.25f;
        float sample = square + static_cast<float>(noise) * (1.0f / 33554432.0f);  // +-0.25
        switch (i % 997) {
            case 11: sample = 1.5f; break;
            case 12: sample = -3.0f; break;
            case 13: sample = std::numeric_limits<float>::infinity(); break;
            case 14: sample = std::numeric_limits<float>::quiet_NaN(); break;
            case 15: sample = bitsToFloat(0x00000101u); break;  // a denormal
            default: break;
        }
        signal[i] = sample;
    }
    return signal;
}

inline std::size_t totalFrames() {
    std::size_t frames = 0;
    for (const Step& step : steps()) frames += static_cast<std::size_t>(step.frames);
    return frames;
}

inline intptr_t hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

struct Rendered {
    std::vector<float> left, right;
};

// Runs the whole script through one new effect from `entry` and closes it; empty when the entry made
// no effect.
inline Rendered render(AEffect* (*entry)(audioMasterCallback)) {
    Rendered out;
    AEffect* effect = entry ? entry(&hostCallback) : nullptr;
    if (effect == nullptr) return out;
    const std::vector<float> input = inputSignal(totalFrames());
    out.left.assign(input.size(), 0.0f);
    out.right.assign(input.size(), 0.0f);
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetBlockSize, 0, 4096, nullptr, 0.0f);
    std::size_t at = 0;
    for (const Step& step : steps()) {
        if (step.rate > 0.0f) {
            effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
            effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, step.rate);
            effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
        }
        if (step.parameter >= 0) effect->setParameter(effect, step.parameter, step.value);
        for (int32_t done = 0; done < step.frames;) {
            const int32_t n = step.blockFrames < step.frames - done ? step.blockFrames : step.frames - done;
            float* in[] = {const_cast<float*>(input.data() + at)};
            float* outputs[] = {out.left.data() + at, out.right.data() + at};
            effect->processReplacing(effect, in, outputs, n);
            done += n;
            at += static_cast<std::size_t>(n);
        }
    }
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    return out;
}

}  // namespace renderscript
