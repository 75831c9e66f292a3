// Where a rendered label put its ink: the bounding box of the pixels with any alpha, the sum of their
// alpha, and the first pixel of the highest alpha. The text tests of both platforms measure labels so.
#pragma once

#include <algorithm>
#include <climits>
#include <utility>

#include "ZQ/Pic/Pic.h"

namespace zq_test {

struct Ink {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;  // inclusive
    long alpha = 0;
    std::pair<int, int> densest{0, 0};  // where the first pixel of the highest alpha is
    ZQ_Pix_A32 densestPixel{0, 0, 0, 0};
    bool none() const { return alpha == 0; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

inline Ink inkOf(const ZQ_Pic_Base<ZQ_Pix_A32>& picture) {
    Ink ink;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const ZQ_Pix_A32 p = picture.row(y)[x];
            if (p.a == 0) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ink.alpha += p.a;
            if (p.a > ink.densestPixel.a) {
                ink.densestPixel = p;
                ink.densest = {x, y};
            }
        }
    return ink;
}

}  // namespace zq_test
