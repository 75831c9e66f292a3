// Composes the editor's pictures with the picture primitives alone, so the art can be judged (and
// timed) before the frame window draws it. Text labels are not part of it.
#pragma once

#include "ZQ/Pic/Pic.h"

struct EditorLook {
    bool buttonLit = true;
    float knobValue = 1500.0f;  // knob units, 20 to 20000
};

// Draws into `target` (made 200 x 236 and cleared first). False, after the lookup's report, when a
// resource is missing.
bool composeEditor(ZQ_Pic<ZQ_Pix_A32>& target, const EditorLook& look = {});

// The knob's frame for a value: linear over the strip, truncated toward zero.
int knobFrame(float value, int frameCount);
