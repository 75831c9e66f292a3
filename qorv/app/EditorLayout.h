// The editor's geometry: a window of 200 x 236 holding a 10-pixel outer frame, the logo, and a framed
// group area with the on/off button, the cutoff knob and their texts. The application's widget
// commands are written with these numbers; the rest of the house reads the widgets themselves.
#pragma once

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

constexpr int32_t B = kBorder, X = kGroupLeft, Y = kGroupTop, W = kGroupWidth, H = kGroupHeight;

// Where a control's top left corner stands.
struct Place {
    int32_t left, top;
};

// The on/off button (40 x 24) and the cutoff knob (64 x 64, 20 to 20000 knob units).
constexpr Place kButton{X + 11, Y + 11};
constexpr Place kKnob{X + 56, Y + 70};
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
