// The pixel and the rectangle that every picture, window and widget uses.
#pragma once

#include <cstdint>

// Blue, green, red, alpha in memory: read as a little-endian word it is 0xAARRGGBB. Colours are
// straight, not premultiplied; alpha 0 is transparent, 255 opaque.
struct ZQ_Pix_A32 {
    uint8_t b, g, r, a;

    static constexpr ZQ_Pix_A32 fromWord(uint32_t argb) {
        return {static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb >> 16),
                static_cast<uint8_t>(argb >> 24)};
    }
    constexpr uint32_t word() const {
        return static_cast<uint32_t>(b) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(r) << 16 |
               static_cast<uint32_t>(a) << 24;
    }
    friend constexpr bool operator==(const ZQ_Pix_A32&, const ZQ_Pix_A32&) = default;
};
static_assert(sizeof(ZQ_Pix_A32) == 4);

// Blends one source pixel onto a destination: each channel, alpha included, moves toward the source by
// (s - d) * a / 256 by an arithmetic shift, which rounds down (negative results too). Alpha 0 changes
// nothing; alpha 255 stops one step short of a brighter source.
//
// d + floor((s - d) * a / 256) equals floor((d * (256 - a) + s * a) / 256), which never goes below 0
// nor above 65280, so two channels at a time fit the 16-bit halves of a 32-bit word without carries.
inline void ZQ_blend_pixel(ZQ_Pix_A32& destination, ZQ_Pix_A32 source) {
    uint32_t d, s;
    __builtin_memcpy(&d, &destination, 4);
    __builtin_memcpy(&s, &source, 4);
    const uint32_t a = s >> 24, keep = 256 - a;
    const uint32_t blueRed = (((d & 0x00FF00FFu) * keep + (s & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu;
    const uint32_t greenAlpha =
        (((d >> 8) & 0x00FF00FFu) * keep + ((s >> 8) & 0x00FF00FFu) * a) & 0xFF00FF00u;
    const uint32_t result = blueRed | greenAlpha;
    __builtin_memcpy(&destination, &result, 4);
}

// Left, top, right, bottom; right and bottom are exclusive.
struct ZQ_Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    constexpr int32_t width() const { return right - left; }
    constexpr int32_t height() const { return bottom - top; }
    constexpr bool empty() const { return left >= right || top >= bottom; }
    constexpr ZQ_Rect intersect(const ZQ_Rect& o) const {
        return {left > o.left ? left : o.left, top > o.top ? top : o.top, right < o.right ? right : o.right,
                bottom < o.bottom ? bottom : o.bottom};
    }
    friend constexpr bool operator==(const ZQ_Rect&, const ZQ_Rect&) = default;
};
