// Where the editor's pictures stand: a 200 x 236 window with a tiled background, a 10-pixel outer
// frame, the logo, and a framed group area holding the on/off button and the cutoff knob.
#pragma once

#include <array>
#include <cstdint>

namespace qorv::layout {

constexpr int32_t kBorder = 10;                        // outer frame and group border, B
constexpr int32_t kGroupLeft = 10;                     // X
constexpr int32_t kGroupTop = 56;                      // Y
constexpr int32_t kGroupWidth = 180;                   // W
constexpr int32_t kGroupHeight = 170;                  // H
constexpr int32_t kWidth = kGroupWidth + 2 * kBorder;  // 200
constexpr int32_t kHeight = kGroupHeight + 66;         // 236
constexpr int32_t kLogoWidth = 160;

// A picture placed by the editor: its resource and its rectangle (left, top, width, height). A
// rectangle larger than the picture tiles it; width 0 takes the picture's own size.
struct Piece {
    const char* resource;
    int32_t left, top, width, height;
};

constexpr int32_t B = kBorder, X = kGroupLeft, Y = kGroupTop, W = kGroupWidth, H = kGroupHeight;

// The picture widgets in the order the window draws them; the group's middle piece reaches 4 pixels
// under its border so the border's shading lies on the texture.
constexpr std::array<Piece, 19> kPictures{{
    {"bgnd", 0, 0, kWidth, kHeight},
    {"alt", 0, 0, 10, 10},
    {"amt", 10, 0, kWidth - 20, 10},
    {"art", kWidth - 10, 0, 10, 10},
    {"alm", 0, 10, 10, kHeight - 20},
    {"arm", kWidth - 10, 10, 10, kHeight - 20},
    {"alb", 0, kHeight - 10, 10, 10},
    {"amb", 10, kHeight - 10, kWidth - 20, 10},
    {"arb", kWidth - 10, kHeight - 10, 10, 10},
    {"webmark", (kWidth - kLogoWidth) / 2, 8, 0, 0},
    {"glt", X, Y, B, B},
    {"gmt", X + B, Y, W - 2 * B, B},
    {"grt", X + W - B, Y, B, B},
    {"glm", X, Y + B, B, H - 2 * B},
    {"gmm", X + B - 4, Y + B - 4, W - 2 * B + 8, H - 2 * B + 8},
    {"grm", X + W - B, Y + B, B, H - 2 * B},
    {"glb", X, Y + H - B, B, B},
    {"gmb", X + B, Y + H - B, W - 2 * B, B},
    {"grb", X + W - B, Y + H - B, B, B},
}};

// The controls: the on/off button (filmstrip "but") and the cutoff knob ("big", 20 to 20000).
constexpr Piece kButton{"but", X + 11, Y + 11, 40, 24};
constexpr Piece kKnob{"big", X + 56, Y + 70, 64, 64};
constexpr float kKnobMin = 20.0f, kKnobMax = 20000.0f;
constexpr float kKnobStart = 1500.0f;  // knob units at start

// The text labels: "Filter" beside the button, the cutoff label above the knob and the cutoff value
// below it (the sizes and the Filter colour are written in their commands). Colours are 0x00BBGGRR.
constexpr const char* kFont = "Tahoma";
constexpr int32_t kTextSize = 12;
constexpr int32_t kFilterLeft = X + 52, kFilterTop = Y + 14;  // 80 x 16
constexpr int32_t kCutoffLeft = X + 40, kCutoffTop = Y + 48;  // 96 x 18
constexpr int32_t kValueLeft = X + 56, kValueTop = Y + 138;   // 64 x 18
constexpr uint32_t kCutoffColor = 0xE0C0C0;
constexpr uint32_t kValueColor = 0xB0B0B0;

}  // namespace qorv::layout
