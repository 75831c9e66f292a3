// The 10 x 10 pieces of the editor's outer frame (A..) and of the control panel's border (G..). Each
// is shaded by its depth below the outer edge of a rounded rectangle, so an edge piece depends only on
// the coordinate across its side and tiles seamlessly along it, and a corner meets both its edges.
#include <cmath>

#include "qorv/art/Art.h"

namespace qorv::art {

namespace {

constexpr int kPiece = 10;

// Where a piece sits: -1 left or top, 0 middle, +1 right or bottom.
struct Place {
    const char* suffix;
    int column, row;
};
constexpr Place kPlaces[] = {{"LT", -1, -1}, {"MT", 0, -1}, {"RT", 1, -1}, {"LM", -1, 0},
                             {"RM", 1, 0},   {"LB", -1, 1}, {"MB", 0, 1},  {"RB", 1, 1}};

struct Depth {
    float d;       // pixels inward from the outer edge; negative outside a rounded corner
    float nx, ny;  // outward normal of the nearest edge
};

Depth depthIn(const Place& place, float x, float y, float radius) {
    const float far = 1e6f;
    const float dx = place.column < 0 ? x : (place.column > 0 ? kPiece - x : far);
    const float dy = place.row < 0 ? y : (place.row > 0 ? kPiece - y : far);
    if (dx < radius && dy < radius) {
        const float ox = (radius - dx) * float(place.column), oy = (radius - dy) * float(place.row);
        const float length = std::hypot(ox, oy);
        return {radius - length, length > 0 ? ox / length : 0.0f, length > 0 ? oy / length : 0.0f};
    }
    if (dx < dy) return {dx, float(place.column), 0.0f};
    return {dy, 0.0f, float(place.row)};
}

// Light falls from above and a little from the left: +1 on a side facing it, -1 facing away.
float facing(const Depth& depth) {
    const float lx = -0.34f, ly = -0.94f;
    return depth.nx * lx + depth.ny * ly;
}

// The outer frame darkens the background toward the window's edge and rounds its corners.
Paint outerFrame(const Depth& depth) {
    using namespace theme;
    const float d = depth.d;
    if (d < 0.0f) return paint(kOutline, 0.94f);
    if (d < 1.0f) return paint(kOutline, kFrameOutlineAlpha);
    const float fade = 1.0f - clamp01((d - 1.0f) / 9.0f);
    Paint shade = paint({0, 0, 0}, kFrameShadeAlpha * fade * fade);
    if (d < 2.0f)
        shade = over(paint({255, 255, 255}, kFrameHighlightAlpha * (0.6f + 0.4f * facing(depth))), shade);
    return shade;
}

// The panel's border: a soft shadow on the background, an outline, a bevelled rim lit from above, and
// the edge of the recessed plate with the shadow the rim casts onto it. The plate lies under this
// piece from depth 6 inward.
Paint panelBorder(const Depth& depth) {
    using namespace theme;
    const float d = depth.d, lit = facing(depth);
    if (d < 0.0f) return {};
    if (d < 2.0f) return paint({0, 0, 0}, 0.42f * smoothstep(0.0f, 2.0f, d));
    if (d < 3.0f) return paint(kOutline);
    if (d < 6.0f) {
        // A chamfer: brightest at its outer edge, turning toward the light.
        const float across = (d - 3.0f) / 3.0f;
        Colour rim = mix(kBezelShaded, kBezelLit, 0.5f + 0.5f * lit);
        rim = lift(rim, 10.0f * (1.0f - across) - 4.0f);
        if (d < 3.8f) rim = lift(rim, 26.0f * std::fmax(lit, 0.0f));
        return paint(rim);
    }
    if (d < 7.0f) return paint({12, 12, 14}, 0.86f);
    const float fade = 1.0f - clamp01((d - 7.0f) / 3.0f);
    return paint({0, 0, 0}, 0.46f * fade * fade * (0.55f + 0.45f * std::fmax(lit, 0.0f)));
}

}  // namespace

std::vector<Resource> framePieces() {
    std::vector<Resource> out;
    for (const char family : {'A', 'G'}) {
        for (const Place& place : kPlaces) {
            Canvas canvas(kPiece, kPiece);
            const float radius = family == 'A' ? theme::kFrameCornerRadius : theme::kPanelCornerRadius;
            canvas.shade(8, [&](float x, float y) {
                const Depth depth = depthIn(place, x, y, radius);
                return family == 'A' ? outerFrame(depth) : panelBorder(depth);
            });
            // L/M/R then T/M/B, as the editor names them: ALT, AMT, ... GRB.
            out.push_back({std::string(1, family) + place.suffix, {canvas.image()}});
        }
    }
    return out;
}

}  // namespace qorv::art
