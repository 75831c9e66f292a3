// The settings of one level meter on a map: which map pixels are its own (the key and the byte that
// numbers the segments), its colours, its segment range and the level shown, with each segment's
// bounding box, found once. Program code makes one and hands it to a meter with -ln; a console makes
// one by command. It is a command object so that a console can name it, and can delete it under a
// meter that uses it: the meter is then left without a line.
#pragma once

#include <cstdint>

#include "ZQ/Core/Object.h"

class ZQ_API ZQ_Wid_Pal_Line : public ZQ_Object {
public:
    static constexpr int32_t kSegments = 256;  // segment numbers are one byte of a map pixel

    // Inclusive bounds; empty (x0 > x1) until a pixel extends it.
    struct Box {
        int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = 0, y1 = 0;
    };

    // Colours are pixel words 0xAARRGGBB.
    uint32_t bg = 0;  // unlit segments
    uint32_t cg = 0;  // the meter's key: a map pixel without its segment and alpha bytes
    uint32_t fg = 0;  // lit segments below the threshold
    uint32_t rg = 0;  // lit segments from the threshold on
    int32_t ch = 0;   // the byte that numbers the segments: 0 blue, 1 green, 2 red
    float level = 0.0f;
    float rl = 0.0f;  // the threshold, as a fraction of the segment range
    int32_t mn = 0, mx = 0;
    bool prepared = false;
    Box boxes[kSegments];

    static const ZQ_Option options[];
};
