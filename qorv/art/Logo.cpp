// The logo lettering "QORV": geometric strokes of one weight, silver with the tail of the Q in mauve.
// Its alpha is only 0 or 254, so the edges cannot be smoothed through alpha; instead edge pixels mix
// the letter colour with the background's own colour, which is what lies under the logo.
#include <cmath>

#include "qorv/art/Art.h"

namespace qorv::art {

namespace {

constexpr int kWidth = 160, kHeight = 30;
constexpr double kStroke = 4.0;
constexpr double kTop = 5.0, kBaseline = 25.0;
constexpr double kPi = 3.14159265358979323846;
// Left edges of the letters: two rings 20 wide, an R 15 wide, a V 19 wide, 10 apart, centred.
constexpr double kGap = 10;
constexpr double kQ = 28, kO = kQ + 20 + kGap, kR = kO + 20 + kGap, kV = kR + 15 + kGap;

void ring(cairo_t* cr, double left) {
    const double cy = (kTop + kBaseline) / 2, radius = (kBaseline - kTop - kStroke) / 2;
    cairo_new_sub_path(cr);
    cairo_arc(cr, left + 10, cy, radius, 0, 2 * kPi);
}

// Coverage of the silver strokes or of the accent, drawn white on transparent.
void letters(cairo_t* cr, bool accent) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, kStroke);
    const double half = kStroke / 2, middle = (kTop + kBaseline) / 2;
    if (accent) {
        // The tail of the Q crosses its ring at the lower right and ends below the baseline.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_move_to(cr, kQ + 13.4, middle + 3.4);
        cairo_line_to(cr, kQ + 20.6, middle + 10.6);
        cairo_stroke(cr);
        return;
    }
    cairo_save(cr);
    cairo_rectangle(cr, 0, kTop, kWidth, kBaseline - kTop);
    cairo_clip(cr);
    ring(cr, kQ);
    ring(cr, kO);
    cairo_stroke(cr);
    // R: stem, bowl and leg.
    const double stem = kR + half, bowlTop = kTop + half, bowlBottom = 15.8;
    const double bowlRadius = (bowlBottom - bowlTop) / 2, bowlRight = kR + 15 - half - bowlRadius;
    cairo_move_to(cr, stem, kTop - 2);
    cairo_line_to(cr, stem, kBaseline + 2);
    cairo_stroke(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, stem, bowlTop);
    cairo_line_to(cr, bowlRight, bowlTop);
    cairo_arc(cr, bowlRight, bowlTop + bowlRadius, bowlRadius, -kPi / 2, kPi / 2);
    cairo_line_to(cr, stem, bowlBottom);
    cairo_stroke(cr);
    cairo_move_to(cr, bowlRight - 1, bowlBottom);
    cairo_line_to(cr, kR + 15 - half + 0.6, kBaseline + 1);
    cairo_stroke(cr);
    // V: two strokes meeting in a point that the baseline trims.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_move_to(cr, kV + half - 0.4, kTop - 3);
    cairo_line_to(cr, kV + 9.5, kBaseline + 1.4);
    cairo_line_to(cr, kV + 19 - half + 0.4, kTop - 3);
    cairo_stroke(cr);
    cairo_restore(cr);
}

float coverage(const Image& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0.0f;
    return float(image.at(x, y).a) / 255.0f;
}

}  // namespace

Resource logo() {
    using namespace theme;
    Canvas silverCanvas(kWidth, kHeight), accentCanvas(kWidth, kHeight);
    letters(silverCanvas.cr(), false);
    letters(accentCanvas.cr(), true);
    const Image silver = silverCanvas.image(), accent = accentCanvas.image();
    // The mean of the background texture, what the edge pixels blend toward.
    const Colour ground = mix(kBackground, kBackgroundStripe, kStripeWidth / float(kStripePeriod));

    Image out(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float glyph = std::fmax(coverage(silver, x, y), coverage(accent, x, y));
            const float tail = coverage(accent, x, y);
            const float shadow =
                0.6f * std::fmax(coverage(silver, x - 1, y - 1), coverage(accent, x - 1, y - 1));
            // Metal: bright at the top, darker toward the baseline.
            const float t = clamp01((float(y) + 0.5f - float(kTop)) / float(kBaseline - kTop));
            const Colour metal = mix(kLetterTop, kLetterBottom, smoothstep(0.0f, 1.0f, t));
            Colour c = mix(ground, {0, 0, 0}, shadow * (1.0f - glyph));
            c = mix(c, mix(metal, kLetterAccent, tail), glyph);
            if (std::fmax(glyph, shadow) < 0.2f) continue;
            out.at(x, y) = {uint8_t(std::lround(c.r)), uint8_t(std::lround(c.g)), uint8_t(std::lround(c.b)),
                            254};
        }
    return {"WEBMARK", {out}};
}

}  // namespace qorv::art
