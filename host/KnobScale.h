// The effect's host value for a cutoff knob position, and back: the knob's travel maps linearly onto
// the parameter's 0..1.
#pragma once

#include "qorv/app/EditorLayout.h"

namespace qorv::host {

inline float knobToParameter(float units) {
    return (units - layout::kKnobMin) / (layout::kKnobMax - layout::kKnobMin);
}

inline float parameterToKnob(float value) {
    return layout::kKnobMin + value * (layout::kKnobMax - layout::kKnobMin);
}

}  // namespace qorv::host
