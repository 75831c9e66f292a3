// The look of the product in one place: the palette and the measures a designer tweaks. Colours are
// straight RGB; everything else in the art derives from these.
#pragma once

#include <cstdint>

namespace qorv::art {

struct Colour {
    float r, g, b;  // 0 .. 255
};

namespace theme {

// The host's window behind the editor, and the editor's own text colours; the art is judged on them.
constexpr Colour kHostBackground{32, 64, 96};
constexpr Colour kMauve{0xBD, 0x7B, 0xA5};       // the "Filter" label
constexpr Colour kLabelGrey{0xC0, 0xC0, 0xE0};   // "Cutoff frequency"
constexpr Colour kValueGrey{0xB0, 0xB0, 0xB0};   // the cutoff value
constexpr Colour kTitleWhite{0xFF, 0xFF, 0xFF};  // the title, in the text widget's own colour

// Background: graphite with a fine diagonal pinstripe.
constexpr Colour kBackground{33, 35, 40};
constexpr Colour kBackgroundStripe{43, 45, 51};
constexpr int kStripePeriod = 7;  // along x + y; divides the 63-pixel tile
constexpr float kStripeWidth = 2.0f;
constexpr float kBackgroundGrain = 1.6f;  // noise amplitude in levels

// Outer frame: a dark outline, a hairline highlight, then shading that fades inward.
constexpr float kFrameCornerRadius = 5.0f;
constexpr float kFrameOutlineAlpha = 0.88f;
constexpr float kFrameHighlightAlpha = 0.09f;
constexpr float kFrameShadeAlpha = 0.50f;

// Control panel: a raised bezel around a recessed, finely grained plate.
constexpr Colour kPanel{45, 47, 53};
constexpr float kPanelGrain = 2.4f;
constexpr float kPanelMottle = 1.6f;
constexpr Colour kBezelLit{92, 95, 105};
constexpr Colour kBezelShaded{25, 26, 30};
constexpr Colour kOutline{9, 9, 11};
constexpr float kPanelCornerRadius = 8.0f;

// Knobs: a knurled black skirt, a machined graphite cap, a bright pointer and a fine scale.
constexpr Colour kSkirt{24, 25, 29};
constexpr Colour kSkirtRidge{76, 78, 87};
constexpr Colour kCap{50, 52, 58};
constexpr Colour kCapSheen{112, 115, 125};
constexpr Colour kPointer{250, 247, 250};
constexpr Colour kScale{236, 238, 246};  // drawn at under half alpha
constexpr Colour kScaleMajor{255, 255, 255};
constexpr float kSweepDegrees = 150.0f;  // either side of straight up: seven to five o'clock

// Buttons: a graphite cap with a bevel; the switch has a bar indicator lit in a brighter mauve.
constexpr Colour kButtonTop{72, 74, 82};
constexpr Colour kButtonBottom{44, 46, 52};
constexpr Colour kButtonText{204, 205, 214};
constexpr Colour kButtonTextPressed{226, 160, 204};
constexpr Colour kIndicatorOff{46, 36, 44};
constexpr Colour kIndicatorCore{255, 222, 246};
constexpr Colour kIndicatorLit{236, 140, 204};
constexpr Colour kIndicatorGlow{214, 110, 180};

// Logo lettering: brushed silver, the tail of the Q in the label's mauve.
constexpr Colour kLetterTop{238, 238, 244};
constexpr Colour kLetterBottom{158, 160, 172};
constexpr Colour kLetterAccent{212, 138, 186};

// Fixed seeds keep every build's pictures identical.
constexpr uint32_t kBackgroundSeed = 0x51a7e0u;
constexpr uint32_t kPanelSeed = 0x9e3779b9u;
constexpr uint32_t kCapSeed = 0x2545f491u;

}  // namespace theme
}  // namespace qorv::art
