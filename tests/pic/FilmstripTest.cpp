// Filmstrips: the tile grid, drawing frames and hit-test pixels, and the header check.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "ZQ/Pic/Pic.h"
#include "ZQ/Vid/Vid.h"
#include "tests/cfuncs/TestSupport.h"

namespace {

using Pixels = std::function<ZQ_Pix_A32(uint32_t frame, int x, int y)>;

// A ZQVF resource built the plain way: each distinct 4 x 4 block one tile, pixels past the frame
// transparent.
class Strip {
public:
    // Cuts each frame into 4 x 4 blocks, left to right and top to bottom, and gives each block the
    // number of an equal tile, adding a new one if there is none. The resource is then laid out as
    // a 20-byte header, 64 bytes per tile and 2 bytes per index entry.
    Strip(int width, int height, uint32_t frames, const Pixels& pixel) {
        // Rounds up, so a partly filled block counts: a width of 42 gives 41 / 4 + 1 = 11 blocks,
        // a height of 10 gives 3.
        const int bx = (width - 1) / 4 + 1, by = (height - 1) / 4 + 1;
        std::map<std::vector<uint32_t>, uint16_t> tiles;
        std::vector<std::vector<uint32_t>> dictionary;
        std::vector<uint16_t> index;
        for (uint32_t f = 0; f < frames; ++f)
            for (int row = 0; row < by; ++row)
                for (int column = 0; column < bx; ++column) {
                    // Starts as all zeros, which is what pixels past the frame's edge keep.
                    std::vector<uint32_t> tile(16, 0);
                    for (int y = 0; y < 4; ++y)
                        for (int x = 0; x < 4; ++x) {
                            const int fx = 4 * column + x, fy = 4 * row + y;
                            if (fx < width && fy < height) tile[4 * y + x] = pixel(f, fx, fy).word();
                        }
                    // The number offered is the place the tile would take at the end of the
                    // dictionary. If an equal tile is already in the map, emplace keeps that entry
                    // and its number, and the dictionary does not grow.
                    auto [at, added] = tiles.emplace(tile, static_cast<uint16_t>(dictionary.size()));
                    if (added) dictionary.push_back(tile);
                    index.push_back(at->second);
                }
        // The first word is a placeholder for the magic, which is copied over it afterwards; in
        // the other order the zero would erase it.
        const uint32_t header[5] = {0, uint32_t(width), uint32_t(height), uint32_t(dictionary.size()),
                                    frames};
        // Whole words, with the one added covering any remainder: 2 tiles and 32 index entries
        // need 20 + 128 + 64 = 212 bytes and get 54 words, or 216.
        bytes_.resize((20 + 64 * dictionary.size() + 2 * index.size()) / 4 + 1);
        auto* out = reinterpret_cast<unsigned char*>(bytes_.data());
        std::memcpy(out, header, 20);
        std::memcpy(out, "ZQVF", 4);
        for (std::size_t t = 0; t < dictionary.size(); ++t)
            std::memcpy(out + 20 + 64 * t, dictionary[t].data(), 64);
        std::memcpy(out + 20 + 64 * dictionary.size(), index.data(), 2 * index.size());
        tileCount = static_cast<uint32_t>(dictionary.size());
    }
    // Points into the strip's own storage, so the strip must outlive any use of the pointer.
    const void* data() const { return bytes_.data(); }
    uint32_t tileCount = 0;

private:
    std::vector<uint32_t> bytes_;  // word storage keeps the resource aligned
};

// Position and frame each drive a channel of their own, so a pixel taken from the wrong place or
// frame differs. Values stay below 256 for the sizes used here, at most 41 * 6 = 246 and 9 * 25 =
// 225. The diagonal is half transparent to bring blending into play.
ZQ_Pix_A32 pattern(uint32_t frame, int x, int y) {
    return {uint8_t(x * 6), uint8_t(y * 25), uint8_t(frame * 40), uint8_t(x == y ? 128 : 255)};
}

// What a source pixel becomes when blended onto a clear target. Drawing is compared with this and
// not with the raw pattern, as the half-transparent diagonal need not come out unchanged.
ZQ_Pix_A32 onClear(ZQ_Pix_A32 s) {
    ZQ_Pix_A32 d{0, 0, 0, 0};
    ZQ_blend_pixel(d, s);
    return d;
}

TEST(Filmstrip, GridOfAFrameThatIsNoMultipleOfFour) {
    const Strip strip(42, 10, 3, pattern);
    ZQ_Vid vid;
    ASSERT_TRUE(vid.map(strip.data()));
    EXPECT_EQ(vid.width, 42);
    EXPECT_EQ(vid.height, 10);
    EXPECT_EQ(vid.frame_count, 3u);
    EXPECT_EQ(vid.tile_count, strip.tileCount);
    EXPECT_EQ(vid.blocksAcross(), 11);
    EXPECT_EQ(vid.blocksDown(), 3);
    // The frame's last pixel: in the eleventh 4 x 4 block across and the third down, one in and one
    // down inside that tile.
    for (uint32_t f = 0; f < 3; ++f) {
        EXPECT_EQ(vid.frame_pixel(f, 41, 9), pattern(f, 41, 9));
        // Each frame has 11 * 3 = 33 index entries. Row 2, column 10 is entry 32, the last of
        // them, as 9 = 4 * 2 + 1 and 41 = 4 * 10 + 1.
        const uint16_t tile = vid.index[f * 33 + 2 * 11 + 10];
        // A tile is 16 pixels in rows of four, so one down and one in is its pixel 5.
        EXPECT_EQ(vid.tiles[16 * tile + 1 * 4 + 1], pattern(f, 41, 9));
    }
}

TEST(Filmstrip, DrawsAFrameAndAClippedPart) {
    const Strip strip(42, 10, 3, pattern);
    ZQ_Vid vid;
    ASSERT_TRUE(vid.map(strip.data()));
    ZQ_Pic<ZQ_Pix_A32> target;
    target.create(50, 20);
    vid.draw_frame(2, target, 3, 4, {0, 0, 42, 10});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 42; ++x)
            ASSERT_EQ(target.row(4 + y)[3 + x], onClear(pattern(2, x, y))) << x << "," << y;
    // Column 3 + 42 = 45 is the first to the right of the drawn frame and must stay clear.
    EXPECT_EQ(target.row(4)[45].word(), 0u);

    // A rectangle reaching past the frame is clipped, never repeated; its clipped corner lands on (x, y).
    ZQ_Pic<ZQ_Pix_A32> part;
    part.create(10, 10);
    // Right and bottom are exclusive, so clipping to 42 x 10 leaves columns 38 to 41 and rows 7 to
    // 9, a part of 4 x 3 pixels. Its last pixel lands at row 2, column 3; row 3 and column 4 are
    // the first left untouched.
    vid.draw_frame(1, part, 0, 0, {38, 7, 50, 20});
    EXPECT_EQ(part.row(0)[0], onClear(pattern(1, 38, 7)));
    EXPECT_EQ(part.row(2)[3], onClear(pattern(1, 41, 9)));
    EXPECT_EQ(part.row(3)[0].word(), 0u);
    EXPECT_EQ(part.row(0)[4].word(), 0u);
}

TEST(Filmstrip, FramesOutsideTheStripDrawNothing) {
    const Strip strip(8, 8, 2, pattern);
    ZQ_Vid vid;
    ASSERT_TRUE(vid.map(strip.data()));
    ZQ_Pic<ZQ_Pix_A32> target;
    target.create(8, 8);
    // The strip has frames 0 and 1, so 2 is the first number past its end.
    vid.draw_frame(2, target, 0, 0, {0, 0, 8, 8});
    vid.draw_frame(0, target, 0, 0, {8, 0, 12, 8});  // entirely right of the frame
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(target.row(y)[x].word(), 0u);
    // A filmstrip that was never mapped has no frames, so even frame 0 draws nothing.
    ZQ_Vid unmapped;
    unmapped.draw_frame(0, target, 0, 0, {0, 0, 8, 8});
    EXPECT_EQ(target.row(0)[0].word(), 0u);
}

TEST(Filmstrip, IdenticalBlocksShareTiles) {
    // Two frames alike except one block: 16 blocks each, 2 distinct tiles in all.
    const Strip strip(16, 16, 2, [](uint32_t frame, int x, int y) {
        return frame == 1 && x < 4 && y < 4 ? ZQ_Pix_A32{1, 2, 3, 255} : ZQ_Pix_A32{9, 9, 9, 255};
    });
    ZQ_Vid vid;
    ASSERT_TRUE(vid.map(strip.data()));
    // One dictionary serves all 32 blocks of both frames; only the top left block of frame 1 needs
    // a second tile.
    EXPECT_EQ(vid.tile_count, 2u);
    EXPECT_EQ(vid.frame_pixel(1, 0, 0), (ZQ_Pix_A32{1, 2, 3, 255}));
    EXPECT_EQ(vid.frame_pixel(0, 0, 0), (ZQ_Pix_A32{9, 9, 9, 255}));
}

TEST(Filmstrip, WrongMagicIsReportedAndChangesNothing) {
    // A valid strip is mapped first, so that the failed call has something it could disturb.
    const Strip strip(8, 8, 2, pattern);
    ZQ_Vid vid;
    ASSERT_TRUE(vid.map(strip.data()));
    // A picture's header, whose magic differs from a filmstrip's in the third letter only.
    alignas(16) unsigned char picture[16] = {'Z', 'Q', 'I', 'F', 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 255};
    // Must exist before the failing call, so that its report is collected here.
    CatchReports caught;
    EXPECT_FALSE(vid.map(picture));
    ASSERT_EQ(CatchReports::reports().size(), 1u);
    const std::string& text = CatchReports::reports()[0].text;
    // Searching backwards from position 0 can match only at the start, so this tests how the
    // report begins.
    EXPECT_EQ(text.rfind("Error: Invalid ZQVF header\nFile: ", 0), 0u) << text;
    EXPECT_NE(text.find("ZQ/Vid"), std::string::npos);
    EXPECT_NE(text.find("\nProc: ZQ_Vid::map\n"), std::string::npos);
    // The size and frame count of the strip mapped earlier survive the refusal.
    EXPECT_EQ(vid.width, 8);
    EXPECT_EQ(vid.frame_count, 2u);

    // And a filmstrip is no picture.
    ZQ_Pic_Base<ZQ_Pix_A32> pic;
    EXPECT_FALSE(pic.map(strip.data()));
    EXPECT_EQ(pic.pixels, nullptr);
    // The filmstrip's report is still held, so the picture's is the last one.
    EXPECT_EQ(CatchReports::reports().back().text.rfind("Error: Invalid ZQIF header", 0), 0u);
}

}  // namespace
