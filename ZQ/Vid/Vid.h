// A filmstrip: equally sized frames kept compressed as a dictionary of 4 x 4 tiles and, per frame, a
// table of 16-bit tile numbers; blocks are decoded only while they are drawn.
#pragma once

#include <cstdint>

#include "ZQ/Pic/Base.h"
#include "ZQ/Pic/Pixel.h"

class ZQ_API ZQ_Vid {
public:
    uint32_t tile_count = 0;
    uint32_t frame_count = 0;
    int32_t width = 0;  // of one frame
    int32_t height = 0;
    const ZQ_Pix_A32* tiles = nullptr;  // tile t: 16 pixels, 4 rows of 4
    const uint16_t* index = nullptr;    // per frame, block rows from the top, blocks from the left

    // Points the filmstrip at a ZQVF resource, in place. A wrong magic is reported and leaves it as
    // it was.
    bool map(const void* resource);

    // Blocks per row and block rows of a frame.
    int32_t blocksAcross() const { return (width - 1) / 4 + 1; }
    int32_t blocksDown() const { return (height - 1) / 4 + 1; }

    // Blends the part `rect` of frame `frame` onto `target` at (x, y). `rect` is first clipped to the
    // frame (a strip never repeats) and the clipped corner lands on (x, y); a frame outside the strip
    // draws nothing.
    void draw_frame(uint32_t frame, ZQ_Pic_Base<ZQ_Pix_A32>& target, int32_t x, int32_t y,
                    ZQ_Rect rect) const;

    // Pixel (x, y) of `frame`; the caller keeps both inside the strip.
    ZQ_Pix_A32 frame_pixel(uint32_t frame, int32_t x, int32_t y) const;

private:
    const ZQ_Pix_A32* tileOf(uint32_t frame, int32_t bx, int32_t by) const {
        const uint32_t entry = frame * static_cast<uint32_t>(blocksAcross() * blocksDown()) +
                               static_cast<uint32_t>(by * blocksAcross() + bx);
        return tiles + 16u * index[entry];
    }
};
