// The contact sheet: the editor composed with the framework's own blend arithmetic and its text drawn
// the way the text widget draws it (opaque, fringed with black), enlarged, and the filmstrips' frames
// laid out beside it. For looking at, not for the product.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "qorv/art/Art.h"

namespace qorv::art {

namespace {

// The framework's blend: alpha 255 stops one step short of a brighter source.
void blendPixel(Pixel& d, Pixel s) {
    const int a = s.a;
    // The shift rounds negative differences down, so a darker source is reached exactly: from 255
    // to 0 at alpha 255 the step is -65025 >> 8 = -255, while from 0 to 255 it is only 254.
    d.r = uint8_t(d.r + (((s.r - d.r) * a) >> 8));
    d.g = uint8_t(d.g + (((s.g - d.g) * a) >> 8));
    d.b = uint8_t(d.b + (((s.b - d.b) * a) >> 8));
    d.a = uint8_t(d.a + (((s.a - d.a) * a) >> 8));
}

// Tiles `picture` over the rectangle from its own top-left corner, as a picture widget does.
void blend(Image& target, const Image& picture, int left, int top, int width, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int tx = left + x, ty = top + y;
            if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) continue;
            // The modulo repeats the picture: a 10-pixel edge piece over a width of 180 is laid 18
            // times. Skipped pixels outside the target do not shift the pattern, since x and y
            // still count from the rectangle's corner.
            blendPixel(target.at(tx, ty), picture.at(x % picture.width, y % picture.height));
        }
}

void fill(Image& image, Colour c) {
    for (Pixel& p : image.pixels) p = {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 255};
}

// A text label: rendered on black, then every touched pixel made opaque.
void text(Image& target, const char* words, int left, int top, int width, int height, Colour colour,
          double size, int horz) {
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, words, &extents);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    const double x = horz < 0 ? 0 : std::round((width - extents.x_advance) / 2);
    // Centring uses the font's height, not that of the words, so labels of equal size and box
    // share a baseline whatever their letters. Rounding keeps it on a whole pixel.
    const double baseline = std::round((height - font.height) / 2 + font.ascent);
    cairo_move_to(cr, x, baseline);
    cairo_set_source_rgb(cr, colour.r / 255, colour.g / 255, colour.b / 255);
    cairo_show_text(cr, words);
    const Image glyphs = canvas.image();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Pixel p = glyphs.at(x, y);
            if (p.a == 0) continue;
            // The image has straight alpha, so scaling by alpha gives the colour as seen on black:
            // white at alpha 128 becomes grey 128. Written opaque, these edge pixels form the dark
            // fringe.
            auto onBlack = [&](uint8_t c) { return uint8_t(c * p.a / 255); };
            // Unlike blend, nothing is clipped here, so the label's rectangle must lie inside the
            // target.
            blendPixel(target.at(left + x, top + y), {onBlack(p.r), onBlack(p.g), onBlack(p.b), 255});
        }
}

// Holds pointers into the caller's resources, which must outlive it and stay in place.
struct Art {
    std::map<std::string, const Resource*> byName;
    // Both lookups use at(), so an unknown name or a frame past the end throws std::out_of_range.
    const Image& operator()(const std::string& name, size_t frame = 0) const {
        return byName.at(name)->frames.at(frame);
    }
};

// The editor: 200 x 236, pieces in the order the window draws them.
Image editor(const Art& art, bool on, int knobFrame, const char* value) {
    Image out(200, 236);
    fill(out, theme::kHostBackground);
    struct Piece {
        const char* name;
        int left, top, width, height;
    };
    // Order matters where pieces overlap. GMM starts 6 pixels inside the border (16 - 10, 62 -
    // 56), so it blends over the inner 4 pixels of the top and left pieces, while the right and
    // bottom ones blend over it.
    const Piece pieces[] = {
        {"BGND", 0, 0, 200, 236},    {"ALT", 0, 0, 10, 10},     {"AMT", 10, 0, 180, 10},
        {"ART", 190, 0, 10, 10},     {"ALM", 0, 10, 10, 216},   {"ARM", 190, 10, 10, 216},
        {"ALB", 0, 226, 10, 10},     {"AMB", 10, 226, 180, 10}, {"ARB", 190, 226, 10, 10},
        {"WEBMARK", 20, 8, 160, 30}, {"GLT", 10, 56, 10, 10},   {"GMT", 20, 56, 160, 10},
        {"GRT", 180, 56, 10, 10},    {"GLM", 10, 66, 10, 150},  {"GMM", 16, 62, 168, 158},
        {"GRM", 180, 66, 10, 150},   {"GLB", 10, 216, 10, 10},  {"GMB", 20, 216, 160, 10},
        {"GRB", 180, 216, 10, 10},
    };
    for (const Piece& piece : pieces) {
        blend(out, art(piece.name), piece.left, piece.top, piece.width, piece.height);
        // The title's box starts at row 35 and the logo ends at row 37, so the title has to follow
        // the logo to stay on top in the shared rows.
        if (std::strcmp(piece.name, "WEBMARK") == 0)
            text(out, "1-st order high-pass", 10, 35, 180, 20, theme::kTitleWhite, 12, 0);
    }
    blend(out, art("BUT", on ? 1 : 0), 21, 67, 40, 24);
    text(out, "Filter", 62, 70, 80, 16, theme::kMauve, 11, -1);
    text(out, "Cutoff frequency", 50, 104, 96, 18, theme::kLabelGrey, 11, 0);  // DejaVu is wider
    blend(out, art("BIG", size_t(knobFrame)), 66, 126, 64, 64);
    text(out, value, 66, 194, 64, 18, theme::kValueGrey, 12, 0);
    return out;
}

// Enlarges by repeating each pixel zoom x zoom times, without smoothing. Transparent pixels leave
// the sheet as it was. There is no clipping, so the enlarged image must fit.
void paste(Image& sheet, const Image& image, int left, int top, int zoom) {
    for (int y = 0; y < image.height * zoom; ++y)
        for (int x = 0; x < image.width * zoom; ++x)
            blendPixel(sheet.at(left + x, top + y), image.at(x / zoom, y / zoom));
}

// A filmstrip frame on a patch of the panel texture, where it will be seen.
Image onPanel(const Art& art, const Image& frame) {
    Image out(frame.width + 8, frame.height + 8);
    blend(out, art("GMM"), 0, 0, out.width, out.height);
    blend(out, frame, 4, 4, frame.width, frame.height);
    return out;
}

// The meter maps coloured by segment and meter, so their numbering can be seen.
Image colourMap(const Image& map) {
    Image out(map.width, map.height);
    for (size_t i = 0; i < map.pixels.size(); ++i) {
        const Pixel p = map.pixels[i];
        if (p.a == 0) continue;
        // The largest segment number, 43, gives red 232 and blue 83, so neither channel wraps; red
        // would from 49 on. Green alternates between neighbouring meters.
        out.pixels[i] = {uint8_t(60 + p.r * 4), uint8_t(p.b % 2 ? 200 : 120), uint8_t(255 - p.r * 4), 255};
    }
    return out;
}

}  // namespace

Image contactSheet(const std::vector<Resource>& resources) {
    Art art;
    // If two resources share a name, the later one is shown.
    for (const Resource& r : resources) art.byName[r.name] = &r;
    Image sheet(1100, 1000);
    fill(sheet, theme::kHostBackground);

    // The value text is given by hand; nothing derives it from the knob frame.
    paste(sheet, editor(art, true, 124, "1500 Hz"), 16, 16, 2);
    paste(sheet, editor(art, false, 0, "20 Hz"), 432, 16, 1);
    paste(sheet, editor(art, true, 264, "20000 Hz"), 432, 268, 1);

    int x = 648, y = 16;
    for (int f : {0, 33, 66, 99, 132, 165, 198, 231, 264}) {
        paste(sheet, onPanel(art, art("BIG", size_t(f))), x, y, 2);
        x += 144;
        // A patch is (64 + 8) * 2 = 144 pixels wide, so three fit, at 648, 792 and 936, before x
        // reaches 1080 and a new row starts.
        if (x > 1000) x = 648, y += 144;
    }
    y = 520;
    // Steps of 11 end exactly on the last frame, 99.
    for (int f = 0; f < 100; f += 11)
        paste(sheet, onPanel(art, art("KNOB", size_t(f))), 16 + (f / 11) * 82, y, 2);
    y = 616;
    for (int f : {0, 33, 66, 99}) {
        paste(sheet, onPanel(art, art("TUNE", size_t(f))), 16, y, 2);
        y += 68;
    }
    paste(sheet, colourMap(art("I41X89")), 300, 616, 3);
    paste(sheet, colourMap(art("I91X17")), 440, 616, 3);
    for (size_t f = 0; f < 2; ++f) paste(sheet, onPanel(art, art("BUT", f)), 440 + int(f) * 160, 680, 3);
    x = 760;
    for (const char* name : {"LOAD", "PEEK", "SAVE"}) {
        for (size_t f = 0; f < 2; ++f) paste(sheet, onPanel(art, art(name, f)), x, 680 + int(f) * 70, 2);
        x += 110;
    }
    y = 800;
    for (const char* family : {"A", "G"}) {
        int column = 0;
        for (const char* place : {"LT", "MT", "RT", "LM", "RM", "LB", "MB", "RB"}) {
            // A fresh backing per piece shows it alone over the background, through its
            // translucent parts.
            Image backing(10, 10);
            blend(backing, art("BGND"), 0, 0, 10, 10);
            blend(backing, art(std::string(family) + place), 0, 0, 10, 10);
            paste(sheet, backing, 440 + column * 44, y, 4);
            ++column;
        }
        y += 48;
    }
    paste(sheet, art("BGND"), 820, 840, 2);
    paste(sheet, art("GMM"), 960, 840, 1);
    return sheet;
}

}  // namespace qorv::art
