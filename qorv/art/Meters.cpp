// Level-meter maps: every pixel of a segment carries its segment number in red and its meter number
// in blue, green 0, alpha 255, so the meter widget can find and paint each segment exactly. Segment 0
// is at the bottom of a vertical meter and at the left of a horizontal one; a one-pixel gap separates
// segments and meters.
#include "qorv/art/Art.h"

namespace qorv::art {

namespace {

// Outside the segments: transparent, with segment and meter 255, so that no meter's key and range
// take these pixels in.
constexpr Pixel kNone{255, 0, 255, 0};

Pixel segment(int number, int meter) { return {uint8_t(number), 0, uint8_t(meter), 255}; }

// 8 meters of 44 segments: columns 4 pixels wide, segments 1 pixel high.
Image verticalMeters() {
    Image map(41, 89);
    for (Pixel& p : map.pixels) p = kNone;
    for (int meter = 0; meter < 8; ++meter)
        for (int number = 0; number < 44; ++number)
            for (int x = 1 + 5 * meter; x < 5 + 5 * meter; ++x)
                map.at(x, 87 - 2 * number) = segment(number, meter);
    return map;
}

// 2 meters of 30 segments: rows 7 pixels high, segments 2 pixels wide.
Image horizontalMeters() {
    Image map(91, 17);
    for (Pixel& p : map.pixels) p = kNone;
    for (int meter = 0; meter < 2; ++meter)
        for (int number = 0; number < 30; ++number)
            for (int y = 1 + 8 * meter; y < 8 + 8 * meter; ++y)
                for (int x = 1 + 3 * number; x < 3 + 3 * number; ++x) map.at(x, y) = segment(number, meter);
    return map;
}

}  // namespace

std::vector<Resource> meterMaps() {
    return {{"I41X89", {verticalMeters()}}, {"I91X17", {horizontalMeters()}}};
}

}  // namespace qorv::art
