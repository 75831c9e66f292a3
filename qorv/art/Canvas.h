// What the art is drawn on and written as: cairo surfaces for drawing, straight-alpha images for the
// PNG files, and the small shading helpers the families share.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qorv/art/Theme.h"

namespace qorv::art {

// One pixel with straight (not premultiplied) alpha, as the PNG files and the encoder want it.
struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

class Image {
public:
    Image(int width, int height) : width(width), height(height), pixels(size_t(width) * size_t(height)) {}

    Pixel& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const Pixel& at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    int width, height;
    std::vector<Pixel> pixels;
};

// A colour with premultiplied alpha, channels 0 .. 1; the unit of procedural shading.
struct Paint {
    float r = 0, g = 0, b = 0, a = 0;
};

inline Paint paint(Colour c, float alpha = 1.0f) {
    return {c.r / 255.0f * alpha, c.g / 255.0f * alpha, c.b / 255.0f * alpha, alpha};
}
inline Paint over(Paint top, Paint below) {
    const float keep = 1.0f - top.a;
    return {top.r + below.r * keep, top.g + below.g * keep, top.b + below.b * keep, top.a + below.a * keep};
}
inline Colour mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline Colour lift(Colour c, float levels) { return {c.r + levels, c.g + levels, c.b + levels}; }
float clamp01(float v);
float smoothstep(float edge0, float edge1, float v);
// Coverage of a pixel by the band [from, to) of a coordinate whose pixel-wide footprint is [v - 0.5,
// v + 0.5): exact box-filtered anti-aliasing for straight edges.
float band(float v, float from, float to);

// Noise that repeats every `period` pixels in x and y, so textures made from it tile seamlessly.
// `white` is one value in -1 .. 1 per pixel; `smooth` interpolates such values on a grid of `cell`
// pixels (period a multiple of cell).
float whiteNoise(int x, int y, int period, uint32_t seed);
float smoothNoise(float x, float y, int period, int cell, uint32_t seed);

// A cairo ARGB32 surface with its context. Copies are deep, so a static picture is drawn once and
// each frame starts from a bit-identical copy of it.
class Canvas {
public:
    Canvas(int width, int height);
    Canvas(const Canvas& other);
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas();

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Replaces every pixel by `shader` averaged over samples x samples points of the pixel;
    // coordinates are in pixels with the pixel (x, y) covering [x, x + 1) x [y, y + 1).
    void shade(int samples, const std::function<Paint(float x, float y)>& shader);
    // Composites `top` over this canvas with its top-left corner at the integer point (x, y).
    void place(const Canvas& top, int x, int y);

    Image image() const;

private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// A rounded rectangle path, the shape of every button, panel and handle.
void roundedRectangle(cairo_t* cr, double x, double y, double width, double height, double radius);

// Filmstrip frames stacked from the top, the layout the encoder reads.
Image stack(const std::vector<Image>& frames);

// Writes 8-bit RGBA with straight alpha; false when the file cannot be written.
bool writePng(const std::string& path, const Image& image);

}  // namespace qorv::art
