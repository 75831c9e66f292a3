// Pixels, pictures and their blend: the exact arithmetic, tiling, mapping and its failures.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ZQ/Pic/Pic.h"
#include "tests/cfuncs/TestSupport.h"

namespace {

using Pic = ZQ_Pic<ZQ_Pix_A32>;

// Checks the pixel blend first against hand-computed values and then against a per-channel
// formula, and after it the word layout, rectangles, tiled blending, mapping of resource bytes and
// creation. The tiling tests take their expected pixels from ZQ_blend_pixel itself, so they prove
// which source pixel lands where and leave the arithmetic to the blend tests. Channels are passed
// in memory order, blue first and alpha last.
ZQ_Pix_A32 px(uint8_t b, uint8_t g, uint8_t r, uint8_t a) { return {b, g, r, a}; }

struct BlendCase {
    const char* what;
    ZQ_Pix_A32 source, destination, result;
};

TEST(Blend, ChannelArithmetic) {
    // Each channel becomes d + (((s - d) * a) >> 8). White on black gives 255 * 255 = 65025,
    // shifted to 254, so even an opaque source falls one short of full. In the half-alpha case
    // blue is -255 * 128 = -32640, which shifts to -128 and leaves 127.
    const BlendCase cases[] = {
        {"opaque white on opaque black", px(255, 255, 255, 255), px(0, 0, 0, 255), px(254, 254, 254, 255)},
        {"opaque black on opaque white", px(0, 0, 0, 255), px(255, 255, 255, 255), px(0, 0, 0, 255)},
        {"opaque on transparent black", px(200, 100, 10, 255), px(0, 0, 0, 0), px(199, 99, 9, 254)},
        {"alpha 1, darker, lowers by one", px(10, 20, 30, 1), px(100, 100, 100, 200), px(99, 99, 99, 199)},
        {"alpha 1, brighter, changes nothing", px(250, 250, 250, 1), px(100, 100, 100, 0),
         px(100, 100, 100, 0)},
        {"alpha 0 changes nothing", px(255, 0, 255, 0), px(1, 2, 3, 4), px(1, 2, 3, 4)},
        {"half alpha rounds toward minus infinity", px(0, 255, 101, 128), px(255, 0, 100, 255),
         px(127, 127, 100, 191)},
    };
    for (const BlendCase& c : cases) {
        ZQ_Pix_A32 d = c.destination;
        // The blend writes its result into the first argument, hence the copy of the table's
        // destination.
        ZQ_blend_pixel(d, c.source);
        EXPECT_EQ(d, c.result) << c.what;
    }
}

// The word-wide blend against the per-channel rule, for every source, destination and alpha, in each
// of the four channel positions.
TEST(Blend, EveryValueOfEveryChannel) {
    for (int a = 0; a < 256; ++a)
        for (int s = 0; s < 256; ++s)
            for (int d = 0; d < 256; ++d) {
                // The shift must round a negative product downwards: s 0, d 1, a 1 gives -1 >> 8 =
                // -1 and so 0, where a division by 256 would leave 1.
                const int channel = d + (((s - d) * a) >> 8);
                // Green carries the inverted values, so it moves opposite to blue and red. A carry
                // or borrow that leaks between neighbouring channels of the word then shows up.
                ZQ_Pix_A32 dst = px(uint8_t(d), uint8_t(255 - d), uint8_t(d), uint8_t(d));
                ZQ_blend_pixel(dst, px(uint8_t(s), uint8_t(255 - s), uint8_t(s), uint8_t(a)));
                // The source's alpha is both the weight and the value blended in, so the alpha
                // channel follows the same rule with a in place of s.
                const int alpha = d + (((a - d) * a) >> 8);
                const int inverse = (255 - d) + ((((255 - s) - (255 - d)) * a) >> 8);
                // One plain comparison for each of the 16,777,216 combinations; FAIL leaves the
                // test at the first mismatch instead of flooding the log.
                if (dst.b != channel || dst.r != channel || dst.g != inverse || dst.a != alpha)
                    FAIL() << "s " << s << " d " << d << " a " << a;
            }
}

TEST(Pixel, WordLayoutIsAARRGGBB) {
    const ZQ_Pix_A32 p = px(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(p.word(), 0x44332211u);
    // Copying the bytes shows the order in memory, which matches word() on a little-endian
    // machine: blue at the lowest address is the lowest byte.
    uint32_t inMemory;
    std::memcpy(&inMemory, &p, 4);
    EXPECT_EQ(inMemory, 0x44332211u);
    EXPECT_EQ(ZQ_Pix_A32::fromWord(0x44332211u), p);
}

TEST(Rect, IntersectionAndEmptiness) {
    const ZQ_Rect a{0, 0, 10, 10}, b{5, -3, 20, 4};
    // The larger left and top and the smaller right and bottom win: max(0, 5), max(0, -3), min(10,
    // 20), min(10, 4).
    EXPECT_EQ(a.intersect(b), (ZQ_Rect{5, 0, 10, 4}));
    EXPECT_TRUE((ZQ_Rect{3, 3, 3, 9}).empty());
    // Right and bottom are exclusive, so rectangles that only touch at x = 10 share no pixel.
    EXPECT_TRUE(a.intersect({10, 0, 12, 10}).empty());
    EXPECT_FALSE(a.empty());
}

// A 10 x 10 opaque source whose pixel (x, y) carries x in blue and y in green, and a cleared target.
class Tiling : public testing::Test {
protected:
    // Steps of 20 keep neighbouring pixels distinct after the blend takes one off, and 9 * 20 =
    // 180 still fits a byte. The target needs no clearing because create zeroes it.
    void SetUp() override {
        source.create(10, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) source.row(y)[x] = px(uint8_t(x * 20), uint8_t(y * 20), 0, 255);
        target.create(40, 40);
    }
    // What an opaque source pixel of column x, row y leaves on a transparent black target.
    static ZQ_Pix_A32 landed(int x, int y) {
        // Column 1 gives 20 * 255 >> 8 = 19. Source pixel (0, 0) stays black but leaves alpha 254,
        // so it can still be told from an untouched target pixel.
        ZQ_Pix_A32 d{0, 0, 0, 0};
        ZQ_blend_pixel(d, px(uint8_t(x * 20), uint8_t(y * 20), 0, 255));
        return d;
    }
    Pic source, target;
};

TEST_F(Tiling, TallerRectRepeatsDownwards) {
    // The target position comes first, then the source rectangle. It covers target columns 2 to 11
    // and rows 1 to 35, so row 36 and column 12 are the first ones outside.
    source.blend(target, 2, 1, {0, 0, 10, 35});
    for (int y = 0; y < 35; ++y) EXPECT_EQ(target.row(1 + y)[2 + 7], landed(7, y % 10)) << y;
    EXPECT_EQ(target.row(36)[2], (ZQ_Pix_A32{0, 0, 0, 0}));  // three and a half times, no more
    EXPECT_EQ(target.row(1)[12], (ZQ_Pix_A32{0, 0, 0, 0}));
}

TEST_F(Tiling, PartOfTheColumns) {
    source.blend(target, 0, 0, {3, 0, 7, 10});
    for (int x = 0; x < 4; ++x) EXPECT_EQ(target.row(5)[x], landed(3 + x, 5));
    EXPECT_EQ(target.row(5)[4], (ZQ_Pix_A32{0, 0, 0, 0}));
}

TEST_F(Tiling, RectsLeftOfTheOriginWrap) {
    // Target (0, 0) shows source (-2, -1), which wraps to (8, 9) in a 10 x 10 picture; a plain C++
    // remainder would stay negative. Two columns and one row further on is source (0, 0).
    source.blend(target, 0, 0, {-2, -1, 3, 1});
    EXPECT_EQ(target.row(0)[0], landed(8, 9));
    EXPECT_EQ(target.row(1)[2], landed(0, 0));
}

TEST_F(Tiling, AnEmptyPictureBlendsNothing) {
    Pic empty;
    empty.blend(target, 0, 0, {0, 0, 40, 40});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(target.row(y)[x], (ZQ_Pix_A32{0, 0, 0, 0}));
}

// Resource bytes as the module holds them: aligned like the embedded table.
struct Resource {
    alignas(16) unsigned char bytes[12 + 4 * 6];
};

TEST(Map, PointsIntoTheResourceInPlace) {
    Resource r{};
    // The length is given explicitly because the header contains zero bytes. After the magic come
    // width 3 and height 2, each as a little-endian 32-bit number.
    std::memcpy(r.bytes, "ZQIF\x03\0\0\0\x02\0\0\0", 12);
    for (int i = 0; i < 6; ++i) std::memcpy(r.bytes + 12 + 4 * i, "\x10\x20\x30\xFF", 4);
    ZQ_Pic_Base<ZQ_Pix_A32> picture;
    ASSERT_TRUE(picture.map(r.bytes));
    EXPECT_EQ(picture.width, 3);
    EXPECT_EQ(picture.height, 2);
    // The same address proves that the pixels were not copied, so the resource has to outlive the
    // use of the picture.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(picture.pixels), r.bytes + 12);
    EXPECT_EQ(picture.row(1)[2], px(0x10, 0x20, 0x30, 0xFF));
}

TEST(Map, WrongMagicIsReportedAndChangesNothing) {
    Resource r{};
    std::memcpy(r.bytes, "ZQVF\x03\0\0\0\x02\0\0\0", 12);
    Pic picture;
    // The picture gets a size and pixels first, so that a failed map has something it could
    // wrongly replace.
    picture.create(4, 5);
    ZQ_Pix_A32* before = picture.pixels;
    CatchReports caught;
    EXPECT_FALSE(picture.map(r.bytes));
    // An assertion, because the next lines index the first report.
    ASSERT_EQ(CatchReports::reports().size(), 1u);
    const std::string& text = CatchReports::reports()[0].text;
    EXPECT_EQ(CatchReports::reports()[0].caption, "ERROR");
    EXPECT_EQ(text.rfind("Error: Invalid ZQIF header\nFile: ", 0), 0u) << text;
    EXPECT_NE(text.find("ZQ/Pic/Base"), std::string::npos);
    EXPECT_NE(text.find("\nProc: ZQ_Pic_Base<TPix>::map\n"), std::string::npos);
    EXPECT_EQ(picture.pixels, before);
    EXPECT_EQ(picture.width, 4);
    EXPECT_FALSE(picture.map(nullptr));  // a lookup that found nothing has reported already
    EXPECT_EQ(CatchReports::reports().size(), 1u);
}

TEST(Create, DrawnIntoPicturesStartZeroed) {
    Pic picture;
    picture.create(7, 3);
    ASSERT_NE(picture.pixels, nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(picture.row(y)[x].word(), 0u);
    picture.row(2)[6] = px(1, 1, 1, 1);
    picture.create(2, 2);  // the old pixels go, the new ones are zeroed again
    EXPECT_EQ(picture.width, 2);
    EXPECT_EQ(picture.row(1)[1].word(), 0u);
    // One zero dimension empties the whole picture: the height of 9 is not kept either.
    picture.create(0, 9);
    EXPECT_EQ(picture.pixels, nullptr);
    EXPECT_EQ(picture.width, 0);
    EXPECT_EQ(picture.height, 0);
}

}  // namespace
