/*
 * Gives the art its drawing ground: repeating noise and edge functions for shaders, a cairo
 * surface painted per pixel or by cairo calls, and the way out to images and PNG files. Pixels
 * stay premultiplied inside a Canvas and become straight in image(). Direct access to the pixel
 * memory flushes the surface first and marks it dirty after writing, so that cairo's drawing and
 * the direct writes see each other.
 */
#include "qorv/art/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "tools/zqpic/Png.h"

namespace qorv::art {

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

float smoothstep(float edge0, float edge1, float v) {
    // The edges must differ, since their distance is the divisor; edge0 above edge1 gives a
    // falling ramp. With edges 0 and 1, v = 0.25 gives 0.0625 * 2.5 = 0.15625.
    const float t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

float band(float v, float from, float to) {
    // The share of a one-unit span centred on v that lies between from and to, which gives soft
    // edges: v = 2.25 with the band 2 to 5 covers 2 to 2.75, so 0.75.
    return std::max(0.0f, std::min(v + 0.5f, to) - std::max(v - 0.5f, from));
}

namespace {

uint32_t hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// The remainder keeps the sign of v in C++, so a period is added before the second one: -1 with
// period 8 becomes 7.
int wrap(int v, int period) { return ((v % period) + period) % period; }

}  // namespace

float whiteNoise(int x, int y, int period, uint32_t seed) {
    const uint32_t cell = uint32_t(wrap(y, period)) * uint32_t(period) + uint32_t(wrap(x, period));
    // Dividing 32 bits by 2^31 gives 0 to 2, shifted to -1 to 1. The seed is hashed first, as a
    // plain seed of 1 would only swap neighbouring cells of seed 0.
    return float(hash(cell ^ hash(seed))) / 2147483648.0f - 1.0f;
}

float smoothNoise(float x, float y, int period, int cell, uint32_t seed) {
    // The lattice repeats after this many points, so the noise tiles when cell divides period:
    // with 64 and 8, x = 64 falls on point 8, which wraps to 0. A cell larger than period would
    // leave a period of 0 to divide by.
    const int cells = period / cell;
    const float gx = x / float(cell), gy = y / float(cell);
    const int x0 = int(std::floor(gx)), y0 = int(std::floor(gy));
    // Smoothed weights are flat at the lattice points, so no creases show where cells meet.
    const float fx = smoothstep(0.0f, 1.0f, gx - float(x0)), fy = smoothstep(0.0f, 1.0f, gy - float(y0));
    auto at = [&](int cx, int cy) { return whiteNoise(cx, cy, cells, seed); };
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {}

// Copies pixels only: the new context starts with cairo's default source, clip and font. Both
// surfaces share size and format, hence the stride, so one block copy is enough.
Canvas::Canvas(const Canvas& other) : Canvas(other.width_, other.height_) {
    cairo_surface_flush(other.surface_);
    cairo_surface_flush(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    std::memcpy(cairo_image_surface_get_data(surface_), cairo_image_surface_get_data(other.surface_),
                size_t(stride) * size_t(height_));
    cairo_surface_mark_dirty(surface_);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::shade(int samples, const std::function<Paint(float x, float y)>& shader) {
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    // Each pixel averages a grid of samples x samples points, at offsets 0.25 and 0.75 for samples
    // = 2, so samples must be at least 1. The result replaces the old pixel without blending.
    const float weight = 1.0f / float(samples * samples);
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < width_; ++x) {
            Paint sum;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const Paint p = shader(float(x) + (float(sx) + 0.5f) / float(samples),
                                           float(y) + (float(sy) + 0.5f) / float(samples));
                    sum.r += p.r, sum.g += p.g, sum.b += p.b, sum.a += p.a;
                }
            auto level = [](float v) { return uint32_t(std::lround(clamp01(v) * 255.0f)); };
            const uint32_t a = level(sum.a * weight);
            // Colours count as premultiplied and may not exceed alpha: full red at alpha 0.5 is
            // held to 128.
            const uint32_t r = std::min(a, level(sum.r * weight));
            const uint32_t g = std::min(a, level(sum.g * weight));
            const uint32_t b = std::min(a, level(sum.b * weight));
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    cairo_surface_mark_dirty(surface_);
}

void Canvas::place(const Canvas& top, int x, int y) {
    // Saving and restoring keeps the borrowed source out of later drawing on this canvas.
    cairo_save(cr_);
    cairo_set_source_surface(cr_, top.surface_, x, y);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

Image Canvas::image() const {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    Image out(width_, height_);
    for (int y = 0; y < height_; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < width_; ++x) {
            // Adding a / 2 rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
            const uint32_t p = row[x], a = p >> 24;
            // Premultiplied to straight, rounded; nothing is left to recover where alpha is 0.
            auto straight = [a](uint32_t c) { return a == 0 ? uint8_t(0) : uint8_t((c * 255 + a / 2) / a); };
            out.at(x, y) = {straight(p >> 16 & 0xff), straight(p >> 8 & 0xff), straight(p & 0xff),
                            uint8_t(a)};
        }
    }
    return out;
}

void roundedRectangle(cairo_t* cr, double x, double y, double width, double height, double radius) {
    const double pi = 3.14159265358979323846;
    // A new sub-path keeps cairo from drawing a line from an earlier point to the first arc. The
    // arcs join by straight sides, so radius should be at most half the shorter side. The path is
    // left for the caller to fill or clip.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - radius, y + radius, radius, -pi / 2, 0);
    cairo_arc(cr, x + width - radius, y + height - radius, radius, 0, pi / 2);
    cairo_arc(cr, x + radius, y + height - radius, radius, pi / 2, pi);
    cairo_arc(cr, x + radius, y + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

Image stack(const std::vector<Image>& frames) {
    // Needs at least one frame, all of the first one's size. Two frames of 40 x 24 make 40 x 48,
    // the second starting at pixel 960.
    Image out(frames.front().width, frames.front().height * int(frames.size()));
    for (size_t f = 0; f < frames.size(); ++f)
        std::copy(frames[f].pixels.begin(), frames[f].pixels.end(),
                  out.pixels.begin() + std::ptrdiff_t(f * frames[f].pixels.size()));
    return out;
}

bool writePng(const std::string& path, const Image& image) {
    zqpic::Image out;
    out.width = uint32_t(image.width);
    out.height = uint32_t(image.height);
    out.pixels.reserve(image.pixels.size());
    for (const Pixel& p : image.pixels) out.pixels.push_back({p.b, p.g, p.r, p.a});
    std::vector<unsigned char> bytes;
    std::string error;
    if (!zqpic::writePng(out, bytes, error)) return false;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open or write leaves the stream in a failed state, so this one test reports both.
    return bool(file.flush());
}

}  // namespace qorv::art
