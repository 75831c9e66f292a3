// The LV2 plug-in's identity and ports. Hosts save sessions by port symbol, so the symbols, the order
// and the ranges are a file format: the sound binary and the description written at build time both
// read them from here.
#pragma once

#include <cstdint>

#include "qorv/app/EditorLayout.h"

namespace qorv::lv2 {

constexpr const char* kPluginUri = "https://qorv.example/plugins/highpass";
constexpr const char* kUiUri = "https://qorv.example/plugins/highpass#ui";

enum Port : uint32_t {
    kIn,
    kOut1,
    kOut2,
    kState,
    kCutoff,
    kPortCount,
};

// The cutoff port's range in Hz: the cutoffs at the knob's two ends.
constexpr float kCutoffMinimum = 20.0f, kCutoffMaximum = 20000.0f;
// The knob position that the port's default stands for.
constexpr float kDefaultKnob = layout::kKnobStart;

}  // namespace qorv::lv2
