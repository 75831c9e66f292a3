// Shared by the window and widget tests: a frame window that paints into a picture and logs its
// repaints, a widget of one flat colour, and hand-built filmstrips.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "ZQ/Pic/Pic.h"
#include "ZQ/Wid/Wid.h"
#include "ZQ/Win/Win.h"

namespace wintest {

// Stands in for the platform window: every repaint lands in `screen` at once.
class PictureWin : public ZQ_Win {
public:
    struct Repaint {
        ZQ_Rect rect;
        ZQ_Wid* hoveredThen;
    };

    PictureWin(int32_t w, int32_t h) : ZQ_Win(w, h) { screen.create(w, h); }
    void repaint(const ZQ_Rect& rect) override {
        repaints.push_back({rect, hovered});
        paint(rect, screen);
    }
    ZQ_Pix_A32 at(int x, int y) const { return screen.row(y)[x]; }

    ZQ_Pic<ZQ_Pix_A32> screen;
    std::vector<Repaint> repaints;
};

// Writes its colour over what lies below (no blending), so the window's arithmetic can be read back
// exactly; every point is its own.
class Stamp : public ZQ_Wid {
public:
    Stamp(ZQ_Rect r, ZQ_Pix_A32 colour) : colour(colour) {
        left = r.left;
        top = r.top;
        width = r.width();
        height = r.height();
    }
    void draw(ZQ_Pic_Base<ZQ_Pix_A32>& target, int32_t x, int32_t y, const ZQ_Rect& rect) override {
        if (onDraw) onDraw();
        for (int32_t dy = 0; dy < rect.height(); ++dy)
            for (int32_t dx = 0; dx < rect.width(); ++dx) target.row(y + dy)[x + dx] = colour;
    }
    ZQ_Pix_A32 colour;
    std::function<void()> onDraw;
};

using Pixels = std::function<ZQ_Pix_A32(uint32_t frame, int x, int y)>;

// A ZQVF resource: each 4 x 4 block its own tile, pixels past the frame transparent.
class Strip {
public:
    Strip(int width, int height, uint32_t frames, const Pixels& pixel) {
        const int bx = (width - 1) / 4 + 1, by = (height - 1) / 4 + 1;
        std::vector<uint32_t> tiles;
        std::vector<uint16_t> index;
        for (uint32_t f = 0; f < frames; ++f)
            for (int row = 0; row < by; ++row)
                for (int column = 0; column < bx; ++column) {
                    index.push_back(static_cast<uint16_t>(tiles.size() / 16));
                    for (int y = 0; y < 4; ++y)
                        for (int x = 0; x < 4; ++x) {
                            const int fx = 4 * column + x, fy = 4 * row + y;
                            tiles.push_back(fx < width && fy < height ? pixel(f, fx, fy).word() : 0);
                        }
                }
        const uint32_t header[5] = {0, uint32_t(width), uint32_t(height), uint32_t(tiles.size() / 16),
                                    frames};
        bytes_.resize((20 + 4 * tiles.size() + 2 * index.size()) / 4 + 1);
        auto* out = reinterpret_cast<unsigned char*>(bytes_.data());
        std::memcpy(out, header, 20);
        std::memcpy(out, "ZQVF", 4);
        std::memcpy(out + 20, tiles.data(), 4 * tiles.size());
        std::memcpy(out + 20 + 4 * tiles.size(), index.data(), 2 * index.size());
    }
    const void* data() const { return bytes_.data(); }

private:
    std::vector<uint32_t> bytes_;
};

inline ZQ_Pix_A32 opaque(uint32_t, int, int) { return {10, 20, 30, 255}; }

}  // namespace wintest
