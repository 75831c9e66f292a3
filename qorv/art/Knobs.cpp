// The rotary knobs and the slider. Everything but the pointer (or the handle) is drawn once and every
// frame starts from a bit-identical copy of it, so the filmstrip's 4 x 4 tiles repeat across frames
// and only the blocks the pointer touches are new. That is also why the lighting does not turn with
// the knob.
#include <cmath>

#include "qorv/art/Art.h"

namespace qorv::art {

namespace {

constexpr float kPi = 3.14159265358979f;

struct KnobMeasures {
    const char* name;
    int size, frames;
    float skirt, cap;                              // radii of the knurled skirt and the machined cap
    float tickFrom, majorFrom, tickTo, tickWidth;  // the scale around the knob
    int ticks, majorEvery;
    int ridges;  // knurls around the skirt
    float pointerFrom, pointerTo, pointerWidth;
};

constexpr KnobMeasures kLarge{
    .name = "BIG",
    .size = 64,
    .frames = 265,
    .skirt = 25.0f,
    .cap = 18.5f,
    .tickFrom = 27.8f,
    .majorFrom = 26.8f,
    .tickTo = 30.8f,
    .tickWidth = 1.1f,
    .ticks = 21,
    .majorEvery = 5,
    .ridges = 60,
    .pointerFrom = 5.5f,
    .pointerTo = 16.6f,
    .pointerWidth = 2.6f,
};
constexpr KnobMeasures kSmall{
    .name = "KNOB",
    .size = 32,
    .frames = 100,
    .skirt = 12.3f,
    .cap = 9.2f,
    .tickFrom = 13.8f,
    .majorFrom = 13.4f,
    .tickTo = 15.6f,
    .tickWidth = 1.0f,
    .ticks = 11,
    .majorEvery = 5,
    .ridges = 32,
    .pointerFrom = 2.4f,
    .pointerTo = 8.0f,
    .pointerWidth = 1.8f,
};

// Clockwise from straight up: frame 0 at seven o'clock, the last at five, in even steps.
float pointerRadians(int frame, int frames) {
    const float degrees =
        -theme::kSweepDegrees + 2.0f * theme::kSweepDegrees * float(frame) / float(frames - 1);
    return degrees * kPi / 180.0f;
}

Paint knobBody(const KnobMeasures& m, float x, float y) {
    using namespace theme;
    const float c = float(m.size) / 2.0f, dx = x - c, dy = y - c;
    const float r = std::hypot(dx, dy), theta = std::atan2(dx, -dy);
    Paint out;
    for (int i = 0; i < m.ticks; ++i) {
        const float phi = pointerRadians(i, m.ticks), ux = std::sin(phi), uy = -std::cos(phi);
        const float along = dx * ux + dy * uy, across = std::fabs(dx * uy - dy * ux);
        const bool major = i % m.majorEvery == 0;
        // Bright but under half opaque: the scale reads on the panel and stays out of the hit test.
        if (across < m.tickWidth / 2 && along >= (major ? m.majorFrom : m.tickFrom) && along <= m.tickTo)
            out = major ? paint(kScaleMajor, 0.49f) : paint(kScale, 0.40f);
    }
    const float shadowAt = std::hypot(dx, dy - m.skirt * 0.06f);
    out = over(paint({0, 0, 0}, 0.6f * (1.0f - smoothstep(m.skirt - 1.5f, m.skirt + 1.5f, shadowAt))), out);
    if (r >= m.skirt) return out;

    const float up = r > 0 ? -dy / r : 0.0f;  // how much this point of a rim faces the light above
    const float ridge = 0.5f + 0.5f * std::cos(float(m.ridges) * theta);
    Colour body = mix(kSkirt, kSkirtRidge, ridge * ridge * (0.25f + 0.6f * std::fmax(up, 0.0f)) + 0.06f);
    body = lift(body, 5.0f * up);
    if (r > m.skirt - 1.0f) {
        body = mix(body, kOutline, 0.55f);
    } else if (r > m.skirt - 2.0f) {
        body = lift(body, 16.0f * std::fmax(up, 0.0f));  // the skirt's upper edge catches the light
    }
    if (r < m.cap + m.size * 0.022f) {
        // The chamfer between skirt and cap catches the light at the top.
        body = mix({18, 19, 22}, {128, 130, 140}, 0.5f + 0.5f * up);
    }
    if (r < m.cap) {
        // Machined face: two fixed sheen lobes and fine concentric grooves.
        const float lobe = 0.5f + 0.5f * std::cos(2.0f * (theta + kPi / 6.0f));
        const float grooves = 2.2f * whiteNoise(int(r * 3.0f), 0, 4096, kCapSeed);
        body = lift(mix(kCap, kCapSheen, 0.6f * lobe * lobe * lobe), grooves + 4.0f * up * (r / m.cap));
        if (r > m.cap - 0.9f) body = lift(body, 24.0f * std::fmax(up, 0.0f) - 12.0f * std::fmax(-up, 0.0f));
    }
    return paint(body);
}

void pointer(cairo_t* cr, const KnobMeasures& m, float radians) {
    using namespace theme;
    const double c = m.size / 2.0, ux = std::sin(radians), uy = -std::cos(radians);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, c + ux * m.pointerFrom, c + uy * m.pointerFrom);
    cairo_line_to(cr, c + ux * m.pointerTo, c + uy * m.pointerTo);
    // A dark halo keeps the line clear against the sheen.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_set_line_width(cr, m.pointerWidth + 1.6);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, kPointer.r / 255.0, kPointer.g / 255.0, kPointer.b / 255.0);
    cairo_set_line_width(cr, m.pointerWidth);
    cairo_stroke(cr);
}

Resource knob(const KnobMeasures& m) {
    Canvas body(m.size, m.size);
    body.shade(6, [&](float x, float y) { return knobBody(m, x, y); });
    Resource out{m.name, {}};
    for (int f = 0; f < m.frames; ++f) {
        Canvas frame(body);
        pointer(frame.cr(), m, pointerRadians(f, m.frames));
        out.frames.push_back(frame.image());
    }
    return out;
}

// The slider: a groove with a scale, filled in mauve up to a fader handle with a bright index line.
constexpr int kSliderWidth = 120, kSliderHeight = 24, kSliderFrames = 100;
constexpr int kHandleWidth = 12, kTravel = kSliderWidth - kHandleWidth;

// Whole pixels, so the handle is the same picture in every frame, only moved.
int handleLeft(int frame) { return int(std::lround(double(frame) * kTravel / (kSliderFrames - 1))); }

void setColour(cairo_t* cr, Colour c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

Canvas sliderTrack() {
    using namespace theme;
    Canvas track(kSliderWidth, kSliderHeight);
    cairo_t* cr = track.cr();
    for (int k = 0; k <= 10; ++k) {
        const int x = handleLeft(int(std::lround(k * (kSliderFrames - 1) / 10.0))) + kHandleWidth / 2;
        const bool major = k % 5 == 0;
        setColour(cr, major ? kScaleMajor : kScale, major ? 0.49 : 0.4);
        cairo_rectangle(cr, x - 0.5, major ? 2 : 3, 1, major ? 5 : 4);
        cairo_rectangle(cr, x - 0.5, 17, 1, major ? 5 : 4);
        cairo_fill(cr);
    }
    roundedRectangle(cr, 3, 9.5, kSliderWidth - 6, 5, 2.5);
    setColour(cr, kOutline);
    cairo_fill(cr);
    roundedRectangle(cr, 4, 10.5, kSliderWidth - 8, 3, 1.5);
    setColour(cr, {17, 17, 20});
    cairo_fill(cr);
    // The lower lip of the groove catches the light.
    cairo_rectangle(cr, 5, 14.5, kSliderWidth - 10, 1);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.07);
    cairo_fill(cr);
    return track;
}

Canvas sliderHandle() {
    using namespace theme;
    Canvas handle(kHandleWidth + 2, kSliderHeight);
    cairo_t* cr = handle.cr();
    roundedRectangle(cr, 1, 2, kHandleWidth, 22, 3);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    roundedRectangle(cr, 1, 1, kHandleWidth, 21, 2.5);
    setColour(cr, kOutline);
    cairo_fill(cr);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, 2, 0, 21);
    cairo_pattern_add_color_stop_rgb(face, 0, 84 / 255.0, 86 / 255.0, 95 / 255.0);
    cairo_pattern_add_color_stop_rgb(face, 1, 40 / 255.0, 42 / 255.0, 48 / 255.0);
    roundedRectangle(cr, 2, 2, kHandleWidth - 2, 19, 1.5);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    cairo_rectangle(cr, 3, 2, kHandleWidth - 4, 1);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    cairo_fill(cr);
    cairo_rectangle(cr, 6, 4, 2, 15);
    setColour(cr, kPointer);
    cairo_fill(cr);
    return handle;
}

Resource slider() {
    using namespace theme;
    const Canvas track = sliderTrack(), handle = sliderHandle();
    Resource out{"TUNE", {}};
    for (int f = 0; f < kSliderFrames; ++f) {
        Canvas frame(track);
        const int left = handleLeft(f);
        if (left > 0) {
            cairo_rectangle(frame.cr(), 5, 11, left + kHandleWidth / 2 - 5, 2);
            setColour(frame.cr(), kIndicatorLit, 0.85);
            cairo_fill(frame.cr());
        }
        frame.place(handle, left - 1, 0);
        out.frames.push_back(frame.image());
    }
    return out;
}

}  // namespace

std::vector<Resource> knobs() { return {knob(kLarge), knob(kSmall), slider()}; }

Image icon(int size) {
    // The large knob's measures scaled to the icon, its pointer at two o'clock, on a rounded square of
    // the colour the editor sits on, so the icon is recognisably the editor's own knob at any size.
    const float scale = float(size) / float(kLarge.size);
    KnobMeasures m = kLarge;
    m.size = size;
    for (float* length : {&m.skirt, &m.cap, &m.tickFrom, &m.majorFrom, &m.tickTo, &m.tickWidth,
                          &m.pointerFrom, &m.pointerTo, &m.pointerWidth})
        *length *= scale;
    // Small icons cannot show fine knurls or scale ticks apart; keep their pixels clean.
    if (size < 32) m.ridges = 0;
    Canvas out(size, size);
    const Colour back = theme::kHostBackground;
    roundedRectangle(out.cr(), 0, 0, size, size, size * 0.2);
    cairo_set_source_rgb(out.cr(), back.r / 255.0, back.g / 255.0, back.b / 255.0);
    cairo_fill(out.cr());
    Canvas knobPicture(size, size);
    knobPicture.shade(6, [&](float x, float y) { return knobBody(m, x, y); });
    pointer(knobPicture.cr(), m, 60.0f * kPi / 180.0f);
    out.place(knobPicture, 0, 0);
    return out.image();
}

}  // namespace qorv::art
