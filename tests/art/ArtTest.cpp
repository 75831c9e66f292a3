// The product's pictures as the program reads them: every resource's size, frames and exact length,
// and what the editor relies on in each: opaque textures, the logo's two alphas, the meter maps'
// numbering, the knobs' sweep and hit areas, the lit switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ZQ/Pic/Pic.h"
#include "ZQ/Vid/Vid.h"

namespace {

struct Expected {
    const char* name;
    int32_t width, height;
    uint32_t frames;  // 0 for a single picture
};

constexpr Expected kResources[] = {
    {"BGND", 63, 63, 0},    {"WEBMARK", 160, 30, 0}, {"ALT", 10, 10, 0},   {"AMT", 10, 10, 0},
    {"ART", 10, 10, 0},     {"ALM", 10, 10, 0},      {"ARM", 10, 10, 0},   {"ALB", 10, 10, 0},
    {"AMB", 10, 10, 0},     {"ARB", 10, 10, 0},      {"GLT", 10, 10, 0},   {"GMT", 10, 10, 0},
    {"GRT", 10, 10, 0},     {"GLM", 10, 10, 0},      {"GRM", 10, 10, 0},   {"GLB", 10, 10, 0},
    {"GMB", 10, 10, 0},     {"GRB", 10, 10, 0},      {"GMM", 128, 128, 0}, {"I41X89", 41, 89, 0},
    {"I91X17", 91, 17, 0},  {"BIG", 64, 64, 265},    {"BUT", 40, 24, 2},   {"KNOB", 32, 32, 100},
    {"TUNE", 120, 24, 100}, {"LOAD", 40, 24, 2},     {"PEEK", 40, 24, 2},  {"SAVE", 40, 24, 2},
};

class Picture {
public:
    explicit Picture(const char* name) { mapped = pic.map(ZQ_resource(name)); }
    ZQ_Pix_A32 at(int x, int y) const { return pic.row(y)[x]; }
    ZQ_Pic_Base<ZQ_Pix_A32> pic;
    bool mapped = false;
};

class Strip {
public:
    explicit Strip(const char* name) { mapped = vid.map(ZQ_resource(name)); }
    ZQ_Pix_A32 at(uint32_t frame, int x, int y) const { return vid.frame_pixel(frame, x, y); }
    ZQ_Vid vid;
    bool mapped = false;
};

int luminance(ZQ_Pix_A32 p) { return (2 * p.r + 5 * p.g + p.b) / 8; }

TEST(Art, EveryResourceHasItsSizeFramesAndExactLength) {
    for (const Expected& e : kResources) {
        SCOPED_TRACE(e.name);
        const ZQ_ResourceEntry* entry = ZQ_resource_entry(e.name);
        ASSERT_NE(entry, nullptr);
        if (e.frames == 0) {
            Picture picture(e.name);
            ASSERT_TRUE(picture.mapped);
            EXPECT_EQ(picture.pic.width, e.width);
            EXPECT_EQ(picture.pic.height, e.height);
            EXPECT_EQ(entry->size, 12u + 4u * uint32_t(e.width * e.height));
            continue;
        }
        Strip strip(e.name);
        ASSERT_TRUE(strip.mapped);
        const ZQ_Vid& vid = strip.vid;
        EXPECT_EQ(vid.width, e.width);
        EXPECT_EQ(vid.height, e.height);
        EXPECT_EQ(vid.frame_count, e.frames);
        const size_t entries = size_t(e.frames) * size_t(vid.blocksAcross() * vid.blocksDown());
        EXPECT_EQ(entry->size, 20u + 64u * vid.tile_count + 2u * entries);
        ASSERT_LE(vid.tile_count, 65536u);
        // Every tile number addresses the dictionary, every tile is used, no two are alike.
        std::vector<bool> used(vid.tile_count);
        for (size_t i = 0; i < entries; ++i) {
            ASSERT_LT(vid.index[i], vid.tile_count) << "entry " << i;
            used[vid.index[i]] = true;
        }
        EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
        std::set<std::string> distinct;
        for (uint32_t t = 0; t < vid.tile_count; ++t)
            distinct.emplace(reinterpret_cast<const char*>(vid.tiles + 16 * t), 64);
        EXPECT_EQ(distinct.size(), vid.tile_count);
    }
}

// Only the pointer changes from frame to frame, so the large knob stays far inside the 16-bit tile
// numbers.
TEST(Art, LargeKnobKeepsToItsTileBudget) {
    Strip big("BIG");
    ASSERT_TRUE(big.mapped);
    EXPECT_LT(big.vid.tile_count, 20000u);
}

TEST(Art, TexturesAreOpaqueAndTheLogoHasTwoAlphas) {
    struct Case {
        const char* name;
        std::set<int> alphas;
    };
    const Case cases[] = {{"BGND", {255}}, {"GMM", {255}}, {"WEBMARK", {0, 254}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture(c.name);
        ASSERT_TRUE(picture.mapped);
        std::set<int> alphas;
        for (int y = 0; y < picture.pic.height; ++y)
            for (int x = 0; x < picture.pic.width; ++x) alphas.insert(picture.at(x, y).a);
        EXPECT_EQ(alphas, c.alphas);
    }
}

// The edges are tiled along their side, so each must not vary along it; all of the outer frame is
// translucent shading.
TEST(Art, FrameEdgesRepeatAlongTheirSide) {
    struct Case {
        const char* name;
        bool horizontal;  // tiled along x
    };
    const Case cases[] = {{"AMT", true},  {"AMB", true},  {"GMT", true},  {"GMB", true},
                          {"ALM", false}, {"ARM", false}, {"GLM", false}, {"GRM", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture(c.name);
        ASSERT_TRUE(picture.mapped);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const ZQ_Pix_A32 first = c.horizontal ? picture.at(0, y) : picture.at(x, 0);
                EXPECT_EQ(picture.at(x, y), first) << x << ", " << y;
            }
    }
    for (const char* name : {"ALT", "AMT", "ART", "ALM", "ARM", "ALB", "AMB", "ARB"}) {
        Picture picture(name);
        ASSERT_TRUE(picture.mapped);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) EXPECT_LT(picture.at(x, y).a, 255) << name << " " << x << ", " << y;
    }
}

// Each segment is a solid rectangle of pixels carrying its number in red and its meter in blue;
// segment 0 is at the bottom of a vertical meter and at the left of a horizontal one. Transparent
// pixels must not pass for a segment of any meter.
TEST(Art, MeterMapsNumberTheirSegmentsExactly) {
    struct Case {
        const char* name;
        int meters, segments;
        bool vertical;
    };
    const Case cases[] = {{"I41X89", 8, 44, true}, {"I91X17", 2, 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture map(c.name);
        ASSERT_TRUE(map.mapped);
        struct Box {
            int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
        };
        std::map<std::pair<int, int>, Box> boxes;  // by meter, segment
        for (int y = 0; y < map.pic.height; ++y)
            for (int x = 0; x < map.pic.width; ++x) {
                const ZQ_Pix_A32 p = map.at(x, y);
                ASSERT_TRUE(p.a == 0 || p.a == 255) << x << ", " << y;
                const bool keyed = p.g == 0 && p.b < c.meters && p.r < c.segments;
                if (p.a == 0) {
                    EXPECT_FALSE(keyed) << x << ", " << y;
                    continue;
                }
                ASSERT_TRUE(keyed) << x << ", " << y;
                Box& box = boxes[{p.b, p.r}];
                box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x), box.y1 = std::max(box.y1, y);
                ++box.count;
            }
        ASSERT_EQ(boxes.size(), size_t(c.meters * c.segments));
        const Box& first = boxes[{0, 0}];
        for (auto& [key, box] : boxes) {
            const auto [meter, segment] = key;
            EXPECT_EQ(box.count, (box.x1 - box.x0 + 1) * (box.y1 - box.y0 + 1)) << meter << "/" << segment;
            EXPECT_EQ(box.count, first.count) << meter << "/" << segment;
            if (segment > 0) {
                const Box& before = boxes[{meter, segment - 1}];
                if (c.vertical) {
                    EXPECT_LT(box.y1, before.y0) << meter << "/" << segment;
                } else {
                    EXPECT_GT(box.x0, before.x1) << meter << "/" << segment;
                }
            }
            if (meter > 0) {
                const Box& before = boxes[{meter - 1, segment}];
                if (c.vertical) {
                    EXPECT_GT(box.x0, before.x1) << meter << "/" << segment;
                } else {
                    EXPECT_GT(box.y0, before.y1) << meter << "/" << segment;
                }
            }
        }
    }
}

// Per pixel the value most frames share: with only the pointer moving, that is the knob without it.
std::vector<ZQ_Pix_A32> staticBody(const Strip& strip) {
    const ZQ_Vid& vid = strip.vid;
    std::vector<ZQ_Pix_A32> body;
    for (int y = 0; y < vid.height; ++y)
        for (int x = 0; x < vid.width; ++x) {
            std::map<uint32_t, int> counts;
            for (uint32_t f = 0; f < vid.frame_count; ++f) ++counts[strip.at(f, x, y).word()];
            auto most = std::max_element(counts.begin(), counts.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
            body.push_back(ZQ_Pix_A32::fromWord(most->first));
        }
    return body;
}

constexpr double kPi = 3.14159265358979323846;

// The knobs sweep from seven o'clock (-150 degrees, clockwise from straight up) through straight up
// in the middle frame to five o'clock, in even steps. The pointer's direction is that of the centroid
// of the pixels it brightens; nothing farther from its ray than `reach` differs from the bare knob.
TEST(Art, KnobsSweepSevenToFiveInEvenSteps) {
    struct Case {
        const char* name;
        double tolerance, stepTolerance;  // degrees
        double reach;                     // pixels
    };
    // The small knob's few pixels measure its pointer less finely.
    const Case cases[] = {{"BIG", 0.5, 0.5, 4.0}, {"KNOB", 1.0, 1.2, 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Strip strip(c.name);
        ASSERT_TRUE(strip.mapped);
        const ZQ_Vid& vid = strip.vid;
        const std::vector<ZQ_Pix_A32> body = staticBody(strip);
        const double centre = vid.width / 2.0, step = 300.0 / (vid.frame_count - 1);
        std::vector<double> angles;
        for (uint32_t f = 0; f < vid.frame_count; ++f) {
            const double expected = -150.0 + step * f;
            const double ux = std::sin(expected * kPi / 180), uy = -std::cos(expected * kPi / 180);
            double sx = 0, sy = 0, weight = 0;
            for (int y = 0; y < vid.height; ++y)
                for (int x = 0; x < vid.width; ++x) {
                    const ZQ_Pix_A32 p = strip.at(f, x, y), b = body[size_t(y * vid.width + x)];
                    if (p == b) continue;
                    const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
                    const double along = std::max(0.0, dx * ux + dy * uy);
                    EXPECT_LE(std::hypot(dx - along * ux, dy - along * uy), c.reach)
                        << "frame " << f << " changes " << x << ", " << y;
                    // How much of the white pointer covers the pixel, whatever the body's shading there.
                    const double cover = double(luminance(p) - luminance(b)) / (255 - luminance(b));
                    if (cover > 0) sx += cover * dx, sy += cover * dy, weight += cover;
                }
            ASSERT_GT(weight, 0) << "frame " << f;
            angles.push_back(std::atan2(sx, -sy) * 180 / kPi);
            EXPECT_NEAR(angles.back(), expected, c.tolerance) << "frame " << f;
        }
        for (uint32_t f = 1; f < vid.frame_count; ++f)
            EXPECT_NEAR(angles[f] - angles[f - 1], step, c.stepTolerance) << "frame " << f;
    }
}

// The hit area (alpha of at least 128) is the knob's round body, the same in every frame: it holds
// the centre and every pixel near it, and the corners are fully transparent.
TEST(Art, KnobBodiesAreTheirHitAreas) {
    for (const char* name : {"BIG", "KNOB"}) {
        SCOPED_TRACE(name);
        Strip strip(name);
        ASSERT_TRUE(strip.mapped);
        const ZQ_Vid& vid = strip.vid;
        const int n = vid.width;
        const double centre = n / 2.0;
        double outermost = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if (strip.at(0, x, y).a >= 128)
                    outermost = std::max(outermost, std::hypot(x + 0.5 - centre, y + 0.5 - centre));
        EXPECT_GT(outermost, 0.3 * n);
        for (uint32_t f = 0; f < vid.frame_count; ++f) {
            EXPECT_GE(strip.at(f, n / 2, n / 2).a, 128) << "frame " << f;
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const double r = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
                    const bool hit = strip.at(f, x, y).a >= 128;
                    if (r < outermost - 1.5) {
                        EXPECT_TRUE(hit) << "frame " << f << " at " << x << ", " << y;
                    }
                    EXPECT_EQ(hit, strip.at(0, x, y).a >= 128) << "frame " << f << " at " << x << ", " << y;
                }
            for (const auto& [x, y] : {std::pair{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}})
                EXPECT_EQ(strip.at(f, x, y).a, 0) << "frame " << f;
        }
    }
}

// The switch is off in frame 0 and clearly lit in frame 1: a bar of pixels turns far brighter and
// reaches near white. Both frames are solid in the middle and clear at the corners.
TEST(Art, SwitchIndicatorLightsUp) {
    Strip strip("BUT");
    ASSERT_TRUE(strip.mapped);
    int lit = 0, brightest = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            const int off = luminance(strip.at(0, x, y)), on = luminance(strip.at(1, x, y));
            if (on - off >= 100) ++lit;
            brightest = std::max(brightest, on);
        }
    EXPECT_GE(lit, 30);
    EXPECT_GE(brightest, 220);
    for (uint32_t f = 0; f < 2; ++f) {
        EXPECT_GE(strip.at(f, 20, 12).a, 128);
        EXPECT_GE(strip.at(f, 4, 4).a, 128);
        for (const auto& [x, y] : {std::pair{0, 0}, {39, 0}, {0, 23}, {39, 23}})
            EXPECT_LT(strip.at(f, x, y).a, 128);
    }
}

// The slider's bright index line travels from the left end to the right end, never back and never by
// more than two pixels a frame.
TEST(Art, SliderHandleTravelsEndToEnd) {
    Strip strip("TUNE");
    ASSERT_TRUE(strip.mapped);
    const ZQ_Vid& vid = strip.vid;
    std::vector<double> positions;
    for (uint32_t f = 0; f < vid.frame_count; ++f) {
        double sum = 0;
        int count = 0;
        for (int y = 0; y < vid.height; ++y)
            for (int x = 0; x < vid.width; ++x) {
                const ZQ_Pix_A32 p = strip.at(f, x, y);
                if (p.a == 255 && std::min({p.r, p.g, p.b}) >= 230) sum += x + 0.5, ++count;
            }
        ASSERT_GT(count, 0) << "frame " << f;
        positions.push_back(sum / count);
    }
    EXPECT_LT(positions.front(), 0.1 * vid.width);
    EXPECT_GT(positions.back(), 0.9 * vid.width);
    for (uint32_t f = 1; f < vid.frame_count; ++f) {
        EXPECT_GE(positions[f], positions[f - 1]) << "frame " << f;
        EXPECT_LE(positions[f] - positions[f - 1], 2.0) << "frame " << f;
    }
}

// Pressed differs from up; both are solid where the user clicks.
TEST(Art, LabelledButtonsHaveAnUpAndAPressedLook) {
    for (const char* name : {"LOAD", "PEEK", "SAVE"}) {
        SCOPED_TRACE(name);
        Strip strip(name);
        ASSERT_TRUE(strip.mapped);
        int differing = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 40; ++x) differing += strip.at(0, x, y) == strip.at(1, x, y) ? 0 : 1;
        EXPECT_GT(differing, 100);
        for (uint32_t f = 0; f < 2; ++f) EXPECT_GE(strip.at(f, 20, 12).a, 128);
    }
}

}  // namespace
