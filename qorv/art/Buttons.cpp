// The 40 x 24 push buttons: one graphite cap for all of them. The on/off switch carries a bar
// indicator that lights in a brighter mauve; the others carry their label and show pressed by an
// inverted bevel, a darker face and the label sunk by a pixel.
#include <cmath>

#include "qorv/art/Art.h"

namespace qorv::art {

namespace {

constexpr int kWidth = 40, kHeight = 24;

void setColour(cairo_t* cr, Colour c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

void cap(cairo_t* cr, bool pressed) {
    using namespace theme;
    // A soft shadow below the cap, well under the hit-test alpha.
    for (int k = 0; k < 3; ++k) {
        roundedRectangle(cr, 1 - k * 0.5, 2 + k * 0.5, 38 + k, 21, 4 + k * 0.5);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.13);
        cairo_fill(cr);
    }
    roundedRectangle(cr, 1, 1, 38, 21, 4);
    setColour(cr, kOutline);
    cairo_fill(cr);
    const Colour top = pressed ? lift(kButtonBottom, -8) : kButtonTop;
    const Colour bottom = pressed ? lift(kButtonBottom, 4) : kButtonBottom;
    cairo_pattern_t* face = cairo_pattern_create_linear(0, 2, 0, 21);
    cairo_pattern_add_color_stop_rgb(face, 0, top.r / 255, top.g / 255, top.b / 255);
    cairo_pattern_add_color_stop_rgb(face, 1, bottom.r / 255, bottom.g / 255, bottom.b / 255);
    roundedRectangle(cr, 2, 2, 36, 19, 3);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    if (pressed) {
        // Pushed in: the upper lip shades the face, the lower one catches the light.
        cairo_rectangle(cr, 4, 2, 32, 1);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_fill(cr);
        cairo_rectangle(cr, 4, 20, 32, 1);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.07);
    } else {
        cairo_rectangle(cr, 4, 2, 32, 1);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.2);
        cairo_fill(cr);
        cairo_rectangle(cr, 4, 20, 32, 1);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    }
    cairo_fill(cr);
}

// The bar sits in a recessed slot; lit, it glows onto the cap around it.
void indicator(cairo_t* cr, bool lit) {
    using namespace theme;
    const double x = 11, y = 9, w = 18, h = 5;
    if (lit) {
        cairo_save(cr);
        roundedRectangle(cr, 2, 2, 36, 19, 3);
        cairo_clip(cr);
        for (int k = 5; k >= 1; --k) {
            roundedRectangle(cr, x - k, y - k, w + 2 * k, h + 2 * k, 2.5 + k);
            setColour(cr, kIndicatorGlow, 0.055);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
    roundedRectangle(cr, x, y, w, h, 2.5);
    setColour(cr, {8, 6, 8});
    cairo_fill(cr);
    roundedRectangle(cr, x + 1, y + 1, w - 2, h - 2, 1.5);
    if (lit) {
        cairo_pattern_t* bar = cairo_pattern_create_linear(0, y + 1, 0, y + h - 1);
        const Colour edge = theme::kIndicatorLit, core = theme::kIndicatorCore;
        cairo_pattern_add_color_stop_rgb(bar, 0, edge.r / 255, edge.g / 255, edge.b / 255);
        cairo_pattern_add_color_stop_rgb(bar, 0.5, core.r / 255, core.g / 255, core.b / 255);
        cairo_pattern_add_color_stop_rgb(bar, 1, edge.r / 255, edge.g / 255, edge.b / 255);
        cairo_set_source(cr, bar);
        cairo_fill(cr);
        cairo_pattern_destroy(bar);
    } else {
        setColour(cr, kIndicatorOff);
        cairo_fill(cr);
        cairo_rectangle(cr, x + 2, y + 1, w - 4, 1);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
        cairo_fill(cr);
    }
}

void label(cairo_t* cr, const char* text, bool pressed) {
    using namespace theme;
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 8.5);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    // Whole-pixel placement keeps the strokes crisp; pressed, the label sinks by one.
    const double x = std::round((kWidth - extents.width) / 2 - extents.x_bearing);
    const double baseline = std::round(kHeight / 2.0 + 2.5) + (pressed ? 1 : 0);
    cairo_move_to(cr, x, baseline + 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_show_text(cr, text);
    cairo_move_to(cr, x, baseline);
    setColour(cr, pressed ? kButtonTextPressed : kButtonText);
    cairo_show_text(cr, text);
}

Resource onOff() {
    Resource out{"BUT", {}};
    for (const bool lit : {false, true}) {
        Canvas canvas(kWidth, kHeight);
        cap(canvas.cr(), false);
        indicator(canvas.cr(), lit);
        out.frames.push_back(canvas.image());
    }
    return out;
}

Resource labelled(const char* name) {
    Resource out{name, {}};
    for (const bool pressed : {false, true}) {
        Canvas canvas(kWidth, kHeight);
        cap(canvas.cr(), pressed);
        label(canvas.cr(), name, pressed);
        out.frames.push_back(canvas.image());
    }
    return out;
}

}  // namespace

std::vector<Resource> buttons() { return {onOff(), labelled("LOAD"), labelled("PEEK"), labelled("SAVE")}; }

}  // namespace qorv::art
