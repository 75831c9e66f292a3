/*
 * Draws frames straight from a tiled filmstrip resource. Mapping only stores counts and pointers
 * into the resource, which must therefore outlive its use here. Drawing then walks the 4 x 4
 * blocks touched by the clipped rectangle and blends each block's visible part onto the target.
 */
#include "ZQ/Vid/Vid.h"

#include <algorithm>
#include <cstring>

namespace {

// Copying the bytes avoids an unaligned read; the word is taken in the processor's own byte order.
uint32_t readWord(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

bool ZQ_Vid::map(const void* resource) {
    if (!resource) return false;  // the lookup has reported it already
    const auto* bytes = static_cast<const unsigned char*>(resource);
    if (std::memcmp(bytes, "ZQVF", 4) != 0) {
        ZQ_error_func(__FILE__, __LINE__, "ZQ_Vid::map", __DATE__, __TIME__, "Invalid ZQVF header");
        return false;
    }
    width = static_cast<int32_t>(readWord(bytes + 4));
    height = static_cast<int32_t>(readWord(bytes + 8));
    tile_count = readWord(bytes + 12);
    frame_count = readWord(bytes + 16);
    tiles = reinterpret_cast<const ZQ_Pix_A32*>(bytes + 20);
    // The table follows a 20-byte header and 64 bytes per tile: with 3 tiles it starts at byte
    // 212.
    index = reinterpret_cast<const uint16_t*>(bytes + 20 + 64 * static_cast<std::size_t>(tile_count));
    return true;
}

void ZQ_Vid::draw_frame(uint32_t frame, ZQ_Pic_Base<ZQ_Pix_A32>& target, int32_t x, int32_t y,
                        ZQ_Rect rect) const {
    const ZQ_Rect clipped = rect.intersect({0, 0, width, height});
    if (clipped.empty() || frame >= frame_count || !tiles) return;
    // Blocks outside the rectangle are never looked up.
    for (int32_t by = clipped.top / 4; by <= (clipped.bottom - 1) / 4; ++by) {
        const int32_t top = std::max(clipped.top, 4 * by), bottom = std::min(clipped.bottom, 4 * by + 4);
        for (int32_t bx = clipped.left / 4; bx <= (clipped.right - 1) / 4; ++bx) {
            const ZQ_Pix_A32* tile = tileOf(frame, bx, by);
            // Edge blocks are cut to the rectangle. With left 5 and right 10, block 1 supplies
            // columns 5 to 7 and block 2 columns 8 and 9, landing at x to x + 2 and x + 3 to x +
            // 4.
            const int32_t left = std::max(clipped.left, 4 * bx), right = std::min(clipped.right, 4 * bx + 4);
            for (int32_t py = top; py < bottom; ++py) {
                const ZQ_Pix_A32* from = tile + 4 * (py - 4 * by) + (left - 4 * bx);
                ZQ_Pix_A32* to = target.row(y + py - clipped.top) + (x + left - clipped.left);
                for (int32_t i = 0; i < right - left; ++i) ZQ_blend_pixel(to[i], from[i]);
            }
        }
    }
}

ZQ_Pix_A32 ZQ_Vid::frame_pixel(uint32_t frame, int32_t x, int32_t y) const {
    // Pixel (6, 9) lies in block (1, 2), at entry 1 * 4 + 2 = 6 of its tile.
    return tileOf(frame, x / 4, y / 4)[(y % 4) * 4 + x % 4];
}
