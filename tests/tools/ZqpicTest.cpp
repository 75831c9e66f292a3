// zqpic: its format library against the framework's readers, its checks of outside bytes, and the tool
// itself as a process on PNG files, resource files, folders and this very program, which embeds
// resources the tool made at build time.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ZQ/Pic/Pic.h"
#include "ZQ/Vid/Vid.h"
#include "ZQ_cfuncs/ZQ_cfuncs.h"
#include "tests/cfuncs/OutputTargets.h"
#include "tests/cfuncs/TestSupport.h"
#include "tests/support/Program.h"
#include "tools/zqpic/Directory.h"
#include "tools/zqpic/Format.h"

namespace {

using ::testing::HasSubstr;
using Pixel = std::function<ZQ_Pix_A32(uint32_t frame, uint32_t x, uint32_t y)>;
using Bytes = std::vector<unsigned char>;

// `frames` frames of width x height stacked, as the encoders take them.
std::vector<ZQ_Pix_A32> stack(uint32_t width, uint32_t height, uint32_t frames, const Pixel& pixel) {
    // The nesting order fixes the layout: pixel (x, y) of frame f lands at index (f * height + y)
    // * width + x, so a strip reads as one tall picture and frame f starts at row f * height.
    // Later tests cut single frames out of pictures by that rule.
    std::vector<ZQ_Pix_A32> pixels;
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) pixels.push_back(pixel(f, x, y));
    return pixels;
}

// Every column, row and frame different; alpha 0 on the diagonal keeps its colour all the same.
ZQ_Pix_A32 pattern(uint32_t frame, uint32_t x, uint32_t y) {
    // The members go blue, green, red, alpha, so x drives blue, y green and the frame number red.
    // For 42 x 10 x 3 nothing wraps: the largest values are 246, 225, 80 and 241. Wider or taller
    // pictures do wrap in uint8_t, which does no harm because the expected pixels come from this
    // same function.
    return {uint8_t(x * 6), uint8_t(y * 25), uint8_t(frame * 40), uint8_t(x == y ? 0 : 200 + x)};
}

// Overwrites four bytes in the host's byte order. The copy makes any offset usable, aligned or
// not, but the caller must keep at + 4 within the vector, since nothing is grown here.
void putWord(Bytes& bytes, std::size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

// Bytes that end right where an unreadable page starts, so reading one byte too far crashes the test.
class GuardedBytes {
public:
    // Copies the bytes to the end of a private mapping. They start wherever their length puts
    // them, so a reader given data() also has to cope with odd addresses.
    explicit GuardedBytes(const Bytes& bytes) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        // The size rounded up to whole pages, plus one page for the guard. With 4096-byte pages,
        // 6554 bytes need 8192 + 4096 = 12288. Empty input rounds to zero and leaves the guard
        // page alone.
        span_ = (bytes.size() + page - 1) / page * page + page;
        void* region = mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // On failure both pointers stay null: data() returns null, which a test can assert on, and
        // the destructor has nothing to unmap.
        if (region == MAP_FAILED) return;
        base_ = static_cast<unsigned char*>(region);
        // Only the last page loses its access rights; the pages before it must stay writable for
        // the copy that follows.
        mprotect(base_ + span_ - page, page, PROT_NONE);
        // Counts back from the guard page, so the last byte touches it. In the 6554-byte example
        // the data begins 1638 bytes into the mapping. For empty input the pointer is the guard
        // page itself: not null, yet even a one-byte read faults.
        data_ = base_ + span_ - page - bytes.size();
        // The empty case is skipped because an empty vector's data() may be null, which memcpy
        // does not allow even for a length of zero.
        if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
    }
    ~GuardedBytes() {
        // Unmaps the whole span, guard page included. Pointers taken from data() die with this
        // object, so it has to outlive each call that reads them.
        if (base_) munmap(base_, span_);
    }
    // A copy would hold the same base_ and unmap the region a second time.
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    const unsigned char* data() const { return data_; }

private:
    unsigned char* base_ = nullptr;
    unsigned char* data_ = nullptr;
    std::size_t span_ = 0;
};

// One filmstrip to encode. `pixel` serves twice, as the source of the input and as the expected
// value when reading back, so it must return the same colour for the same coordinates on each
// call.
struct StripCase {
    const char* what;
    uint32_t width, height, frames;
    Pixel pixel;
    uint32_t tiles;  // distinct blocks, counted by hand
};

// Pixels -> ZQVF -> the framework's readers give the pixels back; identical blocks, and only those,
// share a tile.
TEST(Zqvf, RoundTripsThroughTheFrameworkAndSharesIdenticalBlocks) {
    // Ignores its coordinates, so blocks can differ only by how much zero padding they contain.
    const auto grey = [](uint32_t, uint32_t, uint32_t) { return ZQ_Pix_A32{128, 128, 128, 255}; };
    // The first count is 11 blocks across, 3 down and 3 frames, none alike: 99.
    const StripCase cases[] = {
        {"42 x 10, every block different", 42, 10, 3, pattern, 3 * 11 * 3},
        {"frames 0 and 2 alike", 8, 4, 3,
         [](uint32_t f, uint32_t x, uint32_t) {
             // Each 8 x 4 frame is two blocks. The left one is the same in all three frames, the
             // right one has red 1 in frames 0 and 2 and red 255 in frame 1, which makes 1 + 2 = 3
             // tiles out of 6 blocks.
             return x < 4 ? ZQ_Pix_A32{9, 9, 9, 255} : ZQ_Pix_A32{0, 0, uint8_t(f % 2 ? 255 : 1), 255};
         },
         3},
        // Full blocks, the right and bottom edge blocks and the corner block: the padding tells them apart.
        {"5 x 5 of one colour", 5, 5, 2, grey, 4},
        {"one pixel", 1, 1, 2, grey, 1},
        // A fully transparent black block is the same tile as the padding of an edge block.
        {"transparent black", 6, 4, 1,
         [](uint32_t, uint32_t, uint32_t) {
             // The picture is 6 wide, so the second block has two columns of pixels and two of
             // padding. All of it is zero, and both blocks end up as one tile.
             return ZQ_Pix_A32{0, 0, 0, 0};
         },
         1},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<ZQ_Pix_A32> pixels = stack(c.width, c.height, c.frames, c.pixel);
        Bytes bytes;
        std::string error;
        ASSERT_TRUE(zqpic::encodeFilmstrip(c.width, c.height, c.frames, pixels, bytes, error)) << error;
        // Blocks are 4 x 4 and a partial one counts as whole, hence the rounding up: 42 wide gives
        // 45 / 4 = 11, and 10 high gives 13 / 4 = 3.
        const uint32_t bx = (c.width + 3) / 4, by = (c.height + 3) / 4;
        // A 20-byte header, 16 pixels of 4 bytes for each tile, and a 16-bit tile number for each
        // block of each frame. For 42 x 10 with 3 frames that is 20 + 6336 + 198 = 6554.
        EXPECT_EQ(bytes.size(), 20 + 64 * c.tiles + 2 * c.frames * bx * by);

        zqpic::Description d;
        ASSERT_TRUE(zqpic::describe(bytes.data(), bytes.size(), d, error)) << error;
        EXPECT_EQ(d.format, zqpic::Format::ZQVF);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(d.frames, c.frames);
        EXPECT_EQ(d.tiles, c.tiles);
        EXPECT_EQ(d.bytes, bytes.size());

        // The framework gets its own copy in 8-byte words, so the start is aligned to eight bytes.
        // The + 1 covers the remainder: 6554 bytes take 819 + 1 words, or 6560 bytes. When the
        // size divides evenly there is merely one spare word.
        std::vector<uint64_t> aligned(bytes.size() / 8 + 1);
        std::memcpy(aligned.data(), bytes.data(), bytes.size());
        ZQ_Vid vid;
        ASSERT_TRUE(vid.map(aligned.data()));
        EXPECT_EQ(vid.blocksAcross(), int32_t(bx));
        EXPECT_EQ(vid.blocksDown(), int32_t(by));
        // Maps the content of a block to the tile number first seen for it, while tilesUsed
        // gathers the numbers in use. Together they show that equal blocks share a number and that
        // no stored tile goes without a block.
        std::map<std::vector<uint32_t>, uint16_t> tileOfBlock;
        std::set<uint16_t> tilesUsed;
        for (uint32_t f = 0; f < c.frames; ++f) {
            for (uint32_t y = 0; y < c.height; ++y)
                for (uint32_t x = 0; x < c.width; ++x)
                    ASSERT_EQ(vid.frame_pixel(f, int32_t(x), int32_t(y)), c.pixel(f, x, y))
                        << f << ":" << x << "," << y;
            // draw_frame reads the same pixels: blended onto transparent black as the blend makes them.
            ZQ_Pic<ZQ_Pix_A32> target;
            // The target has exactly the size of one frame, so the rectangle handed to draw_frame
            // covers it completely and each pixel can be compared.
            target.create(int32_t(c.width), int32_t(c.height));
            vid.draw_frame(f, target, 0, 0, {0, 0, int32_t(c.width), int32_t(c.height)});
            for (uint32_t y = 0; y < c.height; ++y)
                for (uint32_t x = 0; x < c.width; ++x) {
                    // The expectation starts from the blank target and goes through the
                    // framework's own blend. Comparing with the source pixel directly would demand
                    // that blending stores it unchanged.
                    ZQ_Pix_A32 expected{0, 0, 0, 0};
                    ZQ_blend_pixel(expected, c.pixel(f, x, y));
                    ASSERT_EQ(target.row(int32_t(y))[x], expected) << f << ":" << x << "," << y;
                }
            for (uint32_t row = 0; row < by; ++row)
                for (uint32_t column = 0; column < bx; ++column) {
                    // Starts as sixteen zeros and receives just the pixels inside the frame; what
                    // is left is the padding the encoder has to write. In a 42 x 10 frame the
                    // corner block covers columns 40 to 43 and rows 8 to 11, of which only a 2 x 2
                    // corner is real.
                    std::vector<uint32_t> block(16, 0);
                    for (uint32_t y = 4 * row; y < 4 * row + 4 && y < c.height; ++y)
                        for (uint32_t x = 4 * column; x < 4 * column + 4 && x < c.width; ++x)
                            block[4 * (y % 4) + x % 4] = c.pixel(f, x, y).word();
                    // Tile numbers run frame after frame, and row by row within a frame. For 42 x
                    // 10 the last block of frame 2 is 2 * 33 + 2 * 11 + 10 = 98, the last of 99
                    // entries.
                    const uint16_t tile = vid.index[f * bx * by + row * bx + column];
                    // Must stop the test rather than merely record a failure, because the next
                    // line uses the number to address the tile data.
                    ASSERT_LT(tile, c.tiles);
                    // One tile is 16 pixels, so the pointer moves by 16 elements, while memcmp
                    // counts the same tile as 64 bytes.
                    EXPECT_EQ(std::memcmp(vid.tiles + 16 * tile, block.data(), 64), 0) << "padding is zero";
                    // One tile per distinct block, the same for equal ones.
                    EXPECT_EQ(tileOfBlock.emplace(block, tile).first->second, tile);
                    // A tile that the encoder stored but no block refers to would be missing here,
                    // and the size check after the loops would notice.
                    tilesUsed.insert(tile);
                }
        }
        // The number of distinct contents must agree with the hand count. A wrong count in the
        // table therefore shows up here, separately from an encoder that stores too many or too
        // few tiles.
        EXPECT_EQ(tileOfBlock.size(), c.tiles);
        EXPECT_EQ(tilesUsed.size(), c.tiles);

        // The tool's own decoder is checked apart from the framework's reader. With kAllFrames it
        // returns the frames stacked, in the layout the encoder was given, so input and output
        // compare directly.
        zqpic::Image decoded;
        ASSERT_TRUE(zqpic::decode(bytes.data(), bytes.size(), zqpic::kAllFrames, decoded, error)) << error;
        EXPECT_EQ(decoded.width, c.width);
        EXPECT_EQ(decoded.height, c.height * c.frames);
        EXPECT_EQ(decoded.pixels, pixels);
        // The same image object is passed again, so a decoder that appended to the old pixels
        // instead of replacing them would fail the comparison below.
        ASSERT_TRUE(zqpic::decode(bytes.data(), bytes.size(), c.frames - 1, decoded, error)) << error;
        EXPECT_EQ(decoded.height, c.height);
        // stack runs with a single frame here and passes frame number 0, so the lambda ignores
        // that argument and asks for the last frame itself.
        EXPECT_EQ(decoded.pixels, stack(c.width, c.height, 1, [&](uint32_t, uint32_t x, uint32_t y) {
                      return c.pixel(c.frames - 1, x, y);
                  }));
        // Frame numbers start at 0, which makes the frame count the first number out of range.
        EXPECT_FALSE(zqpic::decode(bytes.data(), bytes.size(), c.frames, decoded, error));
        EXPECT_EQ(error,
                  "frame " + std::to_string(c.frames) + " is outside 0 .. " + std::to_string(c.frames - 1));
    }
}

// A picture is stored as plain pixels after a 12-byte header, with no tiles and no padding. The
// framework and the tool each read the same bytes back.
TEST(Zqif, RoundTripsThroughTheFrameworkWithTheExactLength) {
    // None of the sides is a multiple of 4, so rounding up to blocks or padded rows would change
    // the length. For example, 63 x 1 must take 12 + 252 = 264 bytes.
    const uint32_t sizes[][2] = {{1, 1}, {5, 3}, {63, 1}, {1, 17}};
    for (const auto& size : sizes) {
        const uint32_t w = size[0], h = size[1];
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const std::vector<ZQ_Pix_A32> pixels = stack(w, h, 1, pattern);
        Bytes bytes;
        std::string error;
        ASSERT_TRUE(zqpic::encodePicture(w, h, pixels, bytes, error)) << error;
        // Asserted, not just expected: the framework's pixel pointer is later read for w * h
        // elements, which must all lie within these bytes.
        ASSERT_EQ(bytes.size(), 12 + 4 * w * h);
        EXPECT_EQ(std::memcmp(bytes.data(), "ZQIF", 4), 0);

        zqpic::Description d;
        ASSERT_TRUE(zqpic::describe(bytes.data(), bytes.size(), d, error)) << error;
        EXPECT_EQ(d.format, zqpic::Format::ZQIF);
        EXPECT_EQ(d.width, w);
        EXPECT_EQ(d.height, h);
        // A picture reports itself as one frame without tiles, so code that walks frames can treat
        // both formats alike.
        EXPECT_EQ(d.frames, 1u);
        EXPECT_EQ(d.tiles, 0u);

        ZQ_Pic_Base<ZQ_Pix_A32> picture;
        ASSERT_TRUE(picture.map(bytes.data()));
        EXPECT_EQ(picture.width, int32_t(w));
        EXPECT_EQ(picture.height, int32_t(h));
        // Copies w * h pixels from the mapped pointer without a stride, so the rows have to lie
        // directly one after the other.
        EXPECT_EQ(std::vector<ZQ_Pix_A32>(picture.pixels, picture.pixels + w * h), pixels);

        zqpic::Image decoded;
        ASSERT_TRUE(zqpic::decode(bytes.data(), bytes.size(), 0, decoded, error)) << error;
        EXPECT_EQ(decoded.pixels, pixels);
        // Even a picture has a frame range, and it is just 0; asking for frame 1 fails rather than
        // returning the picture again.
        EXPECT_FALSE(zqpic::decode(bytes.data(), bytes.size(), 1, decoded, error));
    }
}

// The encoders must fail with an exact reason, so the order of their checks matters: several of
// these inputs break more than one rule, and the text shows which rule was tested first.
TEST(Encode, RefusesWhatCannotBeStored) {
    struct Case {
        const char* what;
        bool strip;
        uint32_t width, height, frames;
        std::size_t pixels;
        const char* error;
    };
    // Inputs too large to allocate pass no pixels at all, so the size and block checks must come
    // before the pixel count. In the last case each side gives (2147483647 + 3) / 4 = 2^29 blocks,
    // 2^58 together. The zero sizes do match their zero pixels, so only the size check can refuse
    // them.
    const Case cases[] = {
        {"zero width", false, 0, 4, 1, 0, "size 0 x 4 is outside 1 .. 2147483647 in each direction"},
        {"zero height", true, 4, 0, 1, 0, "size 4 x 0 is outside 1 .. 2147483647 in each direction"},
        {"zero frames", true, 4, 4, 0, 0, "a ZQVF needs at least one frame"},
        {"pixels missing", true, 4, 4, 2, 31, "31 pixels given for 2 x 4 x 4"},
        {"pixels left over", false, 2, 2, 1, 5, "5 pixels given for 1 x 2 x 2"},
        {"side beyond 32 bits signed", false, 0x80000000u, 1, 1, 0,
         "size 2147483648 x 1 is outside 1 .. 2147483647 in each direction"},
        {"block numbers beyond 32 bits", true, 0x7fffffff, 0x7fffffff, 1, 0,
         "1 frames of 2147483647 x 2147483647 have more blocks than 32-bit block numbers address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<ZQ_Pix_A32> pixels(c.pixels, ZQ_Pix_A32{1, 2, 3, 4});
        Bytes bytes;
        std::string error;
        // encodePicture takes no frame count, so `frames` has no effect in the picture cases.
        EXPECT_FALSE(c.strip ? zqpic::encodeFilmstrip(c.width, c.height, c.frames, pixels, bytes, error)
                             : zqpic::encodePicture(c.width, c.height, pixels, bytes, error));
        EXPECT_EQ(error, c.error);
    }
}

// 4 x 4 frames, each one block of its own: exactly 65536 distinct tiles fit, one more does not.
TEST(Encode, HoldsAtMost65536DistinctTiles) {
    // The first pixel carries the frame number as its whole 32-bit word and the other fifteen are
    // constant. Two frames therefore never produce the same block, and the number of frames equals
    // the number of tiles.
    const Pixel unique = [](uint32_t f, uint32_t x, uint32_t y) {
        return x == 0 && y == 0 ? ZQ_Pix_A32::fromWord(f) : ZQ_Pix_A32{7, 7, 7, 7};
    };
    std::vector<ZQ_Pix_A32> pixels = stack(4, 4, 65537, unique);
    Bytes bytes;
    std::string error;
    // Frames count from 0, so frame 65536 is the 65537th and the first whose tile finds no free
    // number; the message has to name it.
    EXPECT_FALSE(zqpic::encodeFilmstrip(4, 4, 65537, pixels, bytes, error));
    EXPECT_EQ(error,
              "needs more than 65536 distinct 4 x 4 tiles, more than 16-bit tile numbers address (reached in "
              "frame 65536)");

    // Drops the last frame's 16 pixels and keeps the rest, so the two attempts differ by exactly
    // that one frame.
    pixels.resize(16 * 65536);
    ASSERT_TRUE(zqpic::encodeFilmstrip(4, 4, 65536, pixels, bytes, error)) << error;
    zqpic::Description d;
    ASSERT_TRUE(zqpic::describe(bytes.data(), bytes.size(), d, error)) << error;
    EXPECT_EQ(d.tiles, 65536u);
    // 20 bytes of header, 4194304 of tiles and 131072 of tile numbers, each of the 65536 numbers
    // being used once.
    EXPECT_EQ(bytes.size(), 20u + 64 * 65536 + 2 * 65536);
    zqpic::Image last;
    ASSERT_TRUE(zqpic::decode(bytes.data(), bytes.size(), 65535, last, error)) << error;
    // The last frame must come back as itself, which needs the full unsigned 16-bit range: a
    // signed or wrapped tile number would pick another tile or none.
    EXPECT_EQ(last.pixels[0], ZQ_Pix_A32::fromWord(65535));
}

// Each corruption of a good filmstrip (42 x 10, 3 frames, 99 tiles, 6554 bytes) or picture (5 x 3, 72
// bytes) is refused with its reason, and nothing past the last byte is read.
TEST(Describe, RejectsEveryCorruptionWithoutReadingPastTheEnd) {
    Bytes strip, picture;
    std::string error;
    ASSERT_TRUE(zqpic::encodeFilmstrip(42, 10, 3, stack(42, 10, 3, pattern), strip, error));
    ASSERT_TRUE(zqpic::encodePicture(5, 3, stack(5, 3, 1, pattern), picture, error));
    ASSERT_EQ(strip.size(), 6554u);
    // The last tile number takes the final two bytes, at 6552 and 6553, low byte first. It belongs
    // to block 32 of frame 2, the last of that frame's 33 blocks.
    const std::size_t lastEntry = strip.size() - 2;

    // `corrupt` changes a copy of `base` in place and may also change its length. Each case is
    // meant to break a single rule or to show which rule wins.
    struct Case {
        const char* what;
        const Bytes* base;
        std::function<void(Bytes&)> corrupt;
        const char* error;
    };
    // The header offsets used are 4 for width, 8 for height, 12 for the tile count and 16 for the
    // frame count; the tile numbers start at 20 + 64 * 99 = 6356. Range checks have to precede the
    // length check, since a changed count also changes the expected length. The 100000 x 100000
    // picture needs 64-bit arithmetic: 12 + 4 * 10^10 bytes. With 0x10000000 frames of 33 blocks,
    // the block numbers pass 2^32.
    const Case cases[] = {
        {"wrong magic", &strip, [](Bytes& b) { b[1] = 'X'; }, "not a ZQIF or ZQVF resource (no magic)"},
        {"nothing", &picture, [](Bytes& b) { b.clear(); }, "not a ZQIF or ZQVF resource (no magic)"},
        {"three bytes of magic", &picture, [](Bytes& b) { b.resize(3); },
         "not a ZQIF or ZQVF resource (no magic)"},
        {"header cut short", &strip, [](Bytes& b) { b.resize(19); },
         "19 bytes end inside the 20-byte ZQVF header"},
        {"picture header cut short", &picture, [](Bytes& b) { b.resize(11); },
         "11 bytes end inside the 12-byte ZQIF header"},
        {"strip short by one byte", &strip, [](Bytes& b) { b.pop_back(); },
         "a ZQVF of 3 frames of 42 x 10 with 99 tiles is 6554 bytes, not 6553"},
        {"strip one byte long", &strip, [](Bytes& b) { b.push_back(0); },
         "a ZQVF of 3 frames of 42 x 10 with 99 tiles is 6554 bytes, not 6555"},
        {"picture short by one byte", &picture, [](Bytes& b) { b.pop_back(); },
         "a ZQIF of 5 x 3 is 72 bytes, not 71"},
        {"strip called a picture", &strip, [](Bytes& b) { b[2] = 'I'; },
         "a ZQIF of 42 x 10 is 1692 bytes, not 6554"},
        {"tile number equal to the count", &strip, [&](Bytes& b) { b[lastEntry] = 99, b[lastEntry + 1] = 0; },
         "block 32 of frame 2 holds tile number 99, but there are 99 tiles"},
        {"tile number far out", &strip, [](Bytes& b) { b[20 + 64 * 99] = 0xff, b[20 + 64 * 99 + 1] = 0xff; },
         "block 0 of frame 0 holds tile number 65535, but there are 99 tiles"},
        {"huge width", &picture, [](Bytes& b) { putWord(b, 4, 0xffffffffu); },
         "size 4294967295 x 3 is outside 1 .. 2147483647 in each direction"},
        {"huge picture in a few bytes", &picture,
         [](Bytes& b) { putWord(b, 4, 100000), putWord(b, 8, 100000); },
         "a ZQIF of 100000 x 100000 is 40000000012 bytes, not 72"},
        {"zero height", &strip, [](Bytes& b) { putWord(b, 8, 0); },
         "size 42 x 0 is outside 1 .. 2147483647 in each direction"},
        {"zero frames", &strip, [](Bytes& b) { putWord(b, 16, 0); }, "a ZQVF needs at least one frame"},
        {"more tiles than numbers", &strip, [](Bytes& b) { putWord(b, 12, 65537); },
         "tile count 65537 is more than 16-bit tile numbers address (65536)"},
        {"frames beyond 32-bit block numbers", &strip, [](Bytes& b) { putWord(b, 16, 0x10000000); },
         "268435456 frames of 42 x 10 have more blocks than 32-bit block numbers address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that one corruption does not leak into the next.
        Bytes bytes = *c.base;
        c.corrupt(bytes);
        const GuardedBytes guarded(bytes);
        ASSERT_NE(guarded.data(), nullptr);
        zqpic::Description d;
        EXPECT_FALSE(zqpic::describe(guarded.data(), bytes.size(), d, error));
        EXPECT_EQ(error, c.error);
        zqpic::Image image;
        // decode has to refuse for the same reason as describe. That keeps it from sizing an image
        // by a header that does not match the bytes.
        EXPECT_FALSE(zqpic::decode(guarded.data(), bytes.size(), zqpic::kAllFrames, image, error));
        EXPECT_EQ(error, c.error);
    }
    // The good ones, guarded the same way, pass.
    for (const Bytes* good : {&strip, &picture}) {
        // Without this half, a reader that rejects everything, or one that reads past the end of
        // valid input only, would pass the test.
        const GuardedBytes guarded(*good);
        zqpic::Description d;
        EXPECT_TRUE(zqpic::describe(guarded.data(), good->size(), d, error)) << error;
    }
}

// A resource directory as zq_embed_resources lays it out, for blocks of the given names and sizes.
Bytes directory(const std::vector<std::pair<std::string, std::size_t>>& blocks) {
    // Stores a 64-bit field. Totals, offsets and sizes are 64 bits wide, while the block count is
    // a 32-bit word written by putWord.
    const auto put = [](Bytes& b, std::size_t at, uint64_t v) { std::memcpy(b.data() + at, &v, 8); };
    // The directory starts with a 32-byte header and one 48-byte entry per block. From here on
    // `end` is the first byte not yet taken.
    std::size_t end = 32 + 48 * blocks.size();
    std::vector<std::size_t> offsets;
    for (const auto& block : blocks) {
        // Rounds up to the next multiple of 16, counted from the start of the directory. Three
        // entries end at 176, so a 5-byte block sits at 176 to 180, an empty one goes to 192, and
        // the next block starts at 192 too because the empty one took no space.
        offsets.push_back((end + 15) / 16 * 16);
        end = offsets.back() + block.second;
    }
    // Block contents and the gaps between them get a value other than zero, so nothing outside the
    // header and entries passes for a terminator or an empty field.
    Bytes b(end, 0xaa);
    // Clears the header and the entries. This supplies the zero bytes that end the names and the
    // zero in the reserved word at offset 12.
    std::memset(b.data(), 0, 32 + 48 * blocks.size());
    std::memcpy(b.data(), "ZQRESDIR", 8);
    putWord(b, 8, uint32_t(blocks.size()));
    // The total length runs from the directory's first byte to the end of the last block, without
    // rounding.
    put(b, 16, end);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // The name field is 32 bytes and the copy adds no terminator; it relies on the cleared
        // bytes, so a name may have at most 31 characters.
        std::memcpy(b.data() + 32 + 48 * i, blocks[i].first.data(), blocks[i].first.size());
        // Offsets count from the start of the directory and not of the file. The finder has to add
        // the directory's own position.
        put(b, 32 + 48 * i + 32, offsets[i]);
        put(b, 32 + 48 * i + 40, blocks[i].second);
    }
    return b;
}

// The magic alone proves nothing: only a directory that agrees with itself and lies within the file
// counts, and the search never reads past the end.
TEST(ModuleResources, FindOnlyAConsistentDirectoryWithinTheFile) {
    // The names are in ascending order, which the directory requires. The empty block in the
    // middle checks that size zero is accepted and that two entries may share an offset.
    const Bytes good = directory({{"BADGE", 5}, {"EMPTY", 0}, {"LAMP", 40}});
    ASSERT_EQ(good.size(), 232u);  // BADGE at 176, EMPTY and LAMP at 192
    // Entries follow each other every 48 bytes, so the third is at 128; the last case reaches its
    // size field as entry0 + 2 * 48 + 40.
    const std::size_t entry0 = 32, entry1 = 80;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        bool found;
    };
    // Each case but the first breaks one rule. Moving the first block from 176 to 160 puts it
    // inside the entries, and raising the last size to 41 makes it end at 233, past the total of
    // 232. "ALPHA" is copied with its terminating zero, so it replaces "EMPTY" as a complete name
    // that sorts before "BADGE".
    const Case cases[] = {
        {"as laid out", [](Bytes&) {}, true},
        {"magic at the very end",
         [](Bytes& b) {
             // Ten bytes in total: the magic and the beginning of a count. A finder that read the
             // whole 32-byte header before checking what remains would run into the guard page.
             b.assign({'Z', 'Q', 'R', 'E', 'S', 'D', 'I', 'R', 3, 0});
         },
         false},
        {"magic followed by zeros", [](Bytes& b) { std::fill(b.begin() + 8, b.end(), 0); }, false},
        {"directory cut short", [](Bytes& b) { b.pop_back(); }, false},
        {"count beyond the directory", [](Bytes& b) { putWord(b, 8, 0xffffffffu); }, false},
        {"reserved word set", [](Bytes& b) { b[12] = 1; }, false},
        {"block not on 16 bytes", [&](Bytes& b) { b[entry0 + 32] += 1; }, false},
        {"block inside the entries", [&](Bytes& b) { b[entry0 + 32] -= 16; }, false},
        {"names out of order", [&](Bytes& b) { std::memcpy(b.data() + entry1, "ALPHA", 6); }, false},
        {"name without its end", [&](Bytes& b) { std::memset(b.data() + entry0, 'A', 32); }, false},
        {"name with a space", [&](Bytes& b) { b[entry0 + 1] = ' '; }, false},
        {"empty name", [&](Bytes& b) { b[entry0] = 0; }, false},
        {"last block past the total", [&](Bytes& b) { b[entry0 + 2 * 48 + 40] += 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes changed = good;
        c.change(changed);
        // An accidental magic in front (like the one in the code that searches for it) is passed over.
        Bytes file = {'\x7f', 'E', 'L', 'F', 'Z', 'Q', 'R', 'E', 'S', 'D', 'I', 'R', 1, 0, 0, 0, 0, 0, 0, 0};
        // The decoy takes 20 bytes, so the real directory starts at an offset that is not a
        // multiple of 16. The finder can neither step through the file by 16 nor demand aligned
        // file offsets. The decoy has a plausible count of 1 and a zero reserved word; its total
        // would be read from the real directory's magic, a number far beyond the file.
        const std::size_t at = file.size();
        file.resize(at + changed.size());
        std::copy(changed.begin(), changed.end(), file.begin() + long(at));
        const GuardedBytes guarded(file);
        std::vector<zqpic::ModuleResource> found;
        // Asserted so that a missing directory ends the test before the entries are indexed.
        ASSERT_EQ(zqpic::findModuleResources(guarded.data(), file.size(), found), c.found);
        if (!c.found) continue;
        ASSERT_EQ(found.size(), 3u);
        EXPECT_EQ(found[0].name, "BADGE");
        // The reported offset is from the start of the file: 20 + 176 = 196.
        EXPECT_EQ(found[0].offset, at + 176);
        EXPECT_EQ(found[0].size, 5u);
        EXPECT_EQ(found[1].name, "EMPTY");
        EXPECT_EQ(found[1].offset, at + 192);
        EXPECT_EQ(found[2].name, "LAMP");
        EXPECT_EQ(found[2].offset, at + 192);
        EXPECT_EQ(found[2].size, 40u);
    }
}

// --- The tool as a process ---

using ToolRun = zq_test::ProgramRun;
using zq_test::runProgram;
using zq_test::slurp;

// Converts to unsigned bytes, so values above 127 compare with plain numbers without sign
// extension.
Bytes slurpBytes(const std::filesystem::path& path) {
    const std::string s = slurp(path);
    return Bytes(s.begin(), s.end());
}

// Runs the built tool as a separate process. Exit status and both output streams come back
// together, so tests can check all three.
ToolRun zqpicRun(const std::vector<std::string>& arguments) { return runProgram(ZQPIC_TOOL, arguments); }

// The pixels of an 8-bit PNG as libpng's own simple reader gives them, independent of the tool's.
zqpic::Image readPngFile(const std::filesystem::path& path) {
    const Bytes bytes = slurpBytes(path);
    png_image image{};
    // libpng checks this field before anything else; the rest of the struct must be zero at the
    // start.
    image.version = PNG_IMAGE_VERSION;
    zqpic::Image out;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) << path;
    // Has to be set between the two calls: the first fills in the file's own format, the second
    // converts to whatever stands here.
    image.format = PNG_FORMAT_BGRA;  // the memory order of ZQ_Pix_A32
    out.width = image.width;
    out.height = image.height;
    // The row stride passed below is 0, which means tightly packed rows, so exactly width * height
    // four-byte pixels are written.
    out.pixels.resize(std::size_t{image.width} * image.height);
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) << path;
    png_image_free(&image);
    return out;
}

// A PNG of any colour type and depth, written with libpng itself; `samples` gives the channel values
// of a pixel as the file stores them.
struct PngSource {
    // `samples` returns the channels in PNG order: red, green, blue, alpha, or grey, or a palette
    // index. The fields with defaults let the plain kinds leave out palette and transparency.
    int colorType, bitDepth;
    bool interlaced;
    std::function<std::vector<unsigned>(uint32_t x, uint32_t y)> samples;
    std::vector<png_color> palette = {};
    std::vector<png_byte> paletteAlpha = {};
    bool colourKey = false;  // the RGB colour (10, 20, 30) is transparent
};

// Packs the samples into rows as PNG lays them out and writes them without any conversion by
// libpng. Returns false if the file cannot be opened or libpng reports an error.
bool writeSourcePng(const std::filesystem::path& path, uint32_t width, uint32_t height, const PngSource& s) {
    std::vector<Bytes> rows(height);
    for (uint32_t y = 0; y < height; ++y) {
        unsigned bits = 0, filled = 0;
        for (uint32_t x = 0; x < width; ++x)
            for (unsigned v : s.samples(x, y))
                for (int bit = s.bitDepth - 1; bit >= 0; --bit) {
                    // Samples go in highest bit first, which also puts the high byte of a 16-bit
                    // sample first, as PNG wants it.
                    bits = bits << 1 | ((v >> bit) & 1);
                    if (++filled == 8) rows[y].push_back(png_byte(bits)), bits = filled = 0;
                }
        // A row starts on a byte boundary, so a partial last byte is moved up to its high bits.
        // Nine 1-bit pixels give one full byte and one bit, which is shifted left by 7.
        if (filled) rows[y].push_back(png_byte(bits << (8 - filled)));
    }
    std::vector<png_bytep> pointers;
    // The pointers refer into `rows`, which must not change until the image has been written.
    for (Bytes& row : rows) pointers.push_back(row.data());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The lambda confines libpng's error jump. Whether writing succeeds or jumps back, control
    // leaves through its return, and the cleanup below runs once in either case.
    const bool ok = [&] {
        // An error in a later libpng call lands here a second time with a nonzero value. Objects
        // with destructors are kept outside the lambda, because the jump would skip them.
        if (setjmp(png_jmpbuf(png))) return false;
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, s.bitDepth, s.colorType,
                     s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        // The palette must be set before its transparency, which refers to the palette's entries.
        if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
        if (!s.paletteAlpha.empty())
            png_set_tRNS(png, info, s.paletteAlpha.data(), int(s.paletteAlpha.size()), nullptr);
        // The members are palette index, red, green, blue and grey; only the three colours matter
        // for an RGB file.
        png_color_16 key{0, 10, 20, 30, 0};
        if (s.colourKey) png_set_tRNS(png, info, nullptr, 0, &key);
        png_write_info(png, info);
        // Takes complete rows even for an interlaced file, and libpng makes the seven passes from
        // them.
        png_write_image(png, pointers.data());
        png_write_end(png, nullptr);
        return true;
    }();
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ok;
}

// `source` gives the samples in PNG order and `expected` the pixel in memory order, so red and
// blue change places between the two.
struct ConversionCase {
    const char* what;
    PngSource source;
    std::function<ZQ_Pix_A32(uint32_t x, uint32_t y)> expected;
};

// A 9 x 8 PNG of every kind -> encode (ZQIF, and ZQVF of 2 frames of 9 x 4) -> decode -> an 8-bit RGBA
// PNG holding exactly the expected pixels; straight alpha keeps the colour of transparent pixels.
TEST(Tool, PngOfEveryKindRoundTripsThroughEncodeAndDecode) {
    // At most 20 * 8 + 7 * 7 = 209 in a 9 x 8 picture, so neither v nor 255 - v leaves the range
    // of a byte.
    const auto v = [](uint32_t x, uint32_t y) { return 20 * x + 7 * y; };
    const ConversionCase cases[] = {
        {"RGBA",
         {PNG_COLOR_TYPE_RGB_ALPHA, 8, false,
          [&](uint32_t x, uint32_t y) {
              // The diagonal is fully transparent but keeps its colours. A conversion through
              // premultiplied alpha would lose them.
              return std::vector<unsigned>{v(x, y), 255 - v(x, y), y * 30, x == y ? 0 : 9 * x + y};
          }},
         [&](uint32_t x, uint32_t y) {
             return ZQ_Pix_A32{uint8_t(y * 30), uint8_t(255 - v(x, y)), uint8_t(v(x, y)),
                               uint8_t(x == y ? 0 : 9 * x + y)};
         }},
        {"RGBA interlaced",
         {PNG_COLOR_TYPE_RGB_ALPHA, 8, true,
          [&](uint32_t x, uint32_t y) {
              return std::vector<unsigned>{v(x, y), x, y, 100};
          }},
         [&](uint32_t x, uint32_t y) {
             return ZQ_Pix_A32{uint8_t(y), uint8_t(x), uint8_t(v(x, y)), 100};
         }},
        {"RGB",
         {PNG_COLOR_TYPE_RGB, 8, false,
          [&](uint32_t x, uint32_t y) {
              return std::vector<unsigned>{x, y, v(x, y)};
          }},
         [&](uint32_t x, uint32_t y) {
             return ZQ_Pix_A32{uint8_t(v(x, y)), uint8_t(y), uint8_t(x), 255};
         }},
        {"RGB with a transparent colour",
         {PNG_COLOR_TYPE_RGB,
          8,
          false,
          [](uint32_t x, uint32_t) {
              // The two colours differ by one in blue, so the transparent colour has to match
              // exactly.
              return x % 2 ? std::vector<unsigned>{10, 20, 30} : std::vector<unsigned>{10, 20, 31};
          },
          {},
          {},
          true},
         [](uint32_t x, uint32_t) {
             return x % 2 ? ZQ_Pix_A32{30, 20, 10, 0} : ZQ_Pix_A32{31, 20, 10, 255};
         }},
        {"grey",
         {PNG_COLOR_TYPE_GRAY, 8, false,
          [&](uint32_t x, uint32_t y) { return std::vector<unsigned>{v(x, y)}; }},
         [&](uint32_t x, uint32_t y) {
             const uint8_t g = uint8_t(v(x, y));
             return ZQ_Pix_A32{g, g, g, 255};
         }},
        {"grey with alpha",
         {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false,
          [](uint32_t x, uint32_t y) {
              return std::vector<unsigned>{x, 10 * y};
          }},
         [](uint32_t x, uint32_t y) {
             return ZQ_Pix_A32{uint8_t(x), uint8_t(x), uint8_t(x), uint8_t(10 * y)};
         }},
        {"grey, 1 bit",
         {PNG_COLOR_TYPE_GRAY, 1, false,
          [](uint32_t x, uint32_t y) { return std::vector<unsigned>{(x + y) % 2}; }},
         [](uint32_t x, uint32_t y) {
             // A 1-bit sample is scaled to the full range, so 1 becomes 255 and not 1.
             return (x + y) % 2 ? ZQ_Pix_A32{255, 255, 255, 255} : ZQ_Pix_A32{0, 0, 0, 255};
         }},
        {"palette with alpha",
         {PNG_COLOR_TYPE_PALETTE,
          4,
          false,
          [](uint32_t x, uint32_t) { return std::vector<unsigned>{x % 3}; },
          {{200, 0, 0}, {0, 150, 0}, {1, 2, 3}},
          {0, 128}},
         [](uint32_t x, uint32_t) {
             // The source gives alpha for only two of its three palette entries; PNG treats the
             // rest as opaque, hence 255 for the third.
             const ZQ_Pix_A32 colours[] = {{0, 0, 200, 0}, {0, 150, 0, 128}, {3, 2, 1, 255}};
             return colours[x % 3];
         }},
        {"RGBA, 16 bits",
         {PNG_COLOR_TYPE_RGB_ALPHA, 16, false,
          [](uint32_t x, uint32_t y) {
              // Multiplying by 257 repeats the byte in both halves: 200 becomes 51400, or 0xC8C8.
              // Rounding and dropping the low byte then give the same 8-bit value, so the expected
              // pixel does not depend on the method.
              return std::vector<unsigned>{257 * x, 257 * y, 257 * 200, 65535};
          }},
         [](uint32_t x, uint32_t y) {
             return ZQ_Pix_A32{200, uint8_t(y), uint8_t(x), 255};
         }},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const auto in = folder.path() / "in.png";
        ASSERT_TRUE(writeSourcePng(in, 9, 8, c.source));
        const std::vector<ZQ_Pix_A32> expected =
            stack(9, 8, 1, [&](uint32_t, uint32_t x, uint32_t y) { return c.expected(x, y); });

        // `rows` and `firstRow` name the part of the 9 x 8 source that the decoded file must hold.
        struct Step {
            std::vector<std::string> encode, decode;
            uint32_t rows, firstRow;
        };
        const std::string pic = (folder.path() / "in.zqif").string(),
                          strip = (folder.path() / "in.zqvf").string();
        const std::string out = (folder.path() / "out.png").string();
        // Two frames of 8 rows are 4 rows each, so frame 1 is rows 4 to 7. The steps also cover
        // both spellings of --frames and an option placed after the file names.
        const Step steps[] = {
            {{"encode", in, pic}, {"decode", pic, out}, 8, 0},
            {{"encode", "--frames", "2", in, strip}, {"decode", strip, out}, 8, 0},
            {{"encode", "--frames=2", in, strip}, {"decode", strip, out, "--frame", "1"}, 4, 4},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.encode[1] + " " + step.decode.back());
            const ToolRun encoded = zqpicRun(step.encode);
            ASSERT_EQ(encoded.exitCode, 0) << encoded.errors;
            // Success is silent on both streams.
            EXPECT_EQ(encoded.out + encoded.errors, "");
            const ToolRun decoded = zqpicRun(step.decode);
            ASSERT_EQ(decoded.exitCode, 0) << decoded.errors;
            const Bytes png = slurpBytes(out);
            // The two indexes below need at least 26 bytes. A PNG starts with an 8-byte signature,
            // then 8 bytes of chunk length and type, then width and height, so the bit depth is
            // byte 24 and the colour type byte 25.
            ASSERT_GT(png.size(), 26u);
            EXPECT_EQ(png[24], 8) << "bit depth";
            EXPECT_EQ(png[25], PNG_COLOR_TYPE_RGB_ALPHA);
            const zqpic::Image image = readPngFile(out);
            EXPECT_EQ(image.width, 9u);
            EXPECT_EQ(image.height, step.rows);
            EXPECT_EQ(image.pixels,
                      std::vector<ZQ_Pix_A32>(expected.begin() + 9 * step.firstRow,
                                              expected.begin() + 9 * (step.firstRow + step.rows)));
        }
        EXPECT_EQ(std::filesystem::file_size(pic), 12u + 4 * 9 * 8);
        // The stored height is that of one frame, 4, not the 8 rows of the PNG. The literal also
        // pins the byte order of the file, lowest byte first.
        EXPECT_EQ(std::memcmp(slurpBytes(strip).data(), "ZQVF\x09\0\0\0\x04\0\0\0", 12), 0);
    }
}

// Bad input: exit status 1, one clear line on standard error, the output left as it was and no
// half-written file beside it.
TEST(Tool, RefusesBadInputAndKeepsTheOutput) {
    ScratchFolder folder;
    const auto path = [&](const char* name) { return (folder.path() / name).string(); };
    ASSERT_TRUE(writeSourcePng(path("in.png"), 3, 5, {PNG_COLOR_TYPE_GRAY, 8, false, [](uint32_t, uint32_t) {
                                                          return std::vector<unsigned>{1};
                                                      }}));
    std::ofstream(path("text.txt")) << "no picture";
    Bytes png = slurpBytes(path("in.png"));
    // The signature and the IHDR chunk take 8 + 25 = 33 bytes, so 40 bytes end inside the header
    // of the next chunk.
    std::ofstream(path("cut.png"), std::ios::binary).write(reinterpret_cast<const char*>(png.data()), 40);
    // The file ends with a 12-byte IEND chunk, preceded by the 4-byte checksum of the image data.
    // Twenty bytes from the end is therefore still data, within its last four bytes.
    png[png.size() - 20] ^= 1;  // inside the image data: the checksum no longer matches
    std::ofstream(path("crc.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), long(png.size()));
    // Five rows in five frames make frames of 3 x 1. They are all alike and share one tile, so the
    // strip is 20 + 64 + 10 = 94 bytes, and dropping one gives the 93 in the expected message.
    ASSERT_EQ(zqpicRun({"encode", "--frames", "5", path("in.png"), path("strip.zqvf")}).exitCode, 0);
    Bytes strip = slurpBytes(path("strip.zqvf"));
    strip.pop_back();
    std::ofstream(path("short.zqvf"), std::ios::binary)
        .write(reinterpret_cast<const char*>(strip.data()), long(strip.size()));
    const std::string out = path("out");

    // `error` is the beginning of the expected message. Some entries stop early on purpose, where
    // libpng's own words or a longer usage text follow.
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    // The cases go through reading, option parsing, writing and lookup in modules. The lower-case
    // "knob" reaches the KNOB resource and fails only because it holds no picture, unlike
    // "nosuch", which is not found at all.
    const Case cases[] = {
        {{"encode", path("missing.png"), out},
         "zqpic: cannot read '" + path("missing.png") + "': No such file or directory"},
        {{"encode", path("text.txt"), out}, "zqpic: '" + path("text.txt") + "': not a PNG file"},
        {{"encode", path("cut.png"), out},
         "zqpic: '" + path("cut.png") + "': not a readable PNG file: the file ends early"},
        {{"encode", path("crc.png"), out}, "zqpic: '" + path("crc.png") + "': not a readable PNG file: "},
        {{"encode", folder.path().string(), out},
         "zqpic: cannot read '" + folder.path().string() + "': a folder"},
        {{"list", "/dev/zero"}, "zqpic: cannot read '/dev/zero': not a regular file"},
        {{"encode", "--frames", "2", path("in.png"), out},
         "zqpic: '" + path("in.png") + "' is 5 pixels high, which does not divide into 2 frames"},
        {{"encode", "--frames", "0", path("in.png"), out}, "zqpic: --frames must be at least 1"},
        {{"encode", "--frames", "-1", path("in.png"), out}, "zqpic: --frames takes a whole number, not '-1'"},
        {{"encode", "--frames", "3x", path("in.png"), out}, "zqpic: --frames takes a whole number, not '3x'"},
        {{"encode", "--frames"}, "zqpic: --frames needs a number"},
        {{"encode", "--frame", "1", path("in.png"), out},
         "zqpic: unknown option '--frame'; see zqpic --help"},
        {{"encode", path("in.png")}, "zqpic: usage: zqpic encode [--frames N] IN.png OUT"},
        {{"encode", path("in.png"), path("nofolder/out.zqif")},
         "zqpic: cannot write '" + path("nofolder/out.zqif") + "': No such file or directory"},
        {{"decode", path("short.zqvf"), out},
         "zqpic: '" + path("short.zqvf") + "': a ZQVF of 5 frames of 3 x 1 with 1 tiles is 94 bytes, not 93"},
        {{"decode", path("strip.zqvf"), out, "--frame", "5"},
         "zqpic: '" + path("strip.zqvf") + "': frame 5 is outside 0 .. 4"},
        {{"decode", path("in.png"), out},
         "zqpic: '" + path("in.png") + "': not a ZQIF or ZQVF resource (no magic)"},
        {{"decode", ZQPIC_TEST_PROGRAM, out},
         std::string("zqpic: '") + ZQPIC_TEST_PROGRAM + "' is a module; name one of its resources as " +
             ZQPIC_TEST_PROGRAM + ":NAME"},
        {{"decode", std::string(ZQPIC_TEST_PROGRAM) + ":nosuch", out},
         std::string("zqpic: '") + ZQPIC_TEST_PROGRAM + "' has no resource 'nosuch'"},
        {{"decode", std::string(ZQPIC_TEST_PROGRAM) + ":knob", out},
         std::string("zqpic: '") + ZQPIC_TEST_PROGRAM + ":knob': not a ZQIF or ZQVF resource (no magic)"},
        {{"decode", path("in.png") + ":BADGE", out},
         "zqpic: '" + path("in.png") + "' is no module with embedded resources"},
        {{"decode", ZQPIC_TOOL + std::string(":BADGE"), out},
         std::string("zqpic: '") + ZQPIC_TOOL + "' is no module with embedded resources"},
        {{"list", path("short.zqvf")}, "zqpic: '" + path("short.zqvf") + "': a ZQVF of 5 frames of 3 x 1"},
        {{"list", ZQPIC_TOOL},
         std::string("zqpic: '") + ZQPIC_TOOL + "' is a module without embedded resources"},
        {{"list"}, "zqpic: usage: zqpic list PATH..."},
        {{"convert", path("in.png")}, "usage: zqpic encode [--frames N] IN.png OUT\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + (c.arguments.size() > 1 ? c.arguments[1] : ""));
        // Rewritten before each run, so a case that damages the output cannot hide behind an
        // earlier one.
        std::ofstream(out) << "keep";
        const ToolRun run = zqpicRun(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        // A search backwards that may start only at position 0 tests for a prefix.
        EXPECT_EQ(run.errors.rfind(c.error, 0), 0u) << run.errors << "expected: " << c.error;
        EXPECT_EQ(slurp(out), "keep");
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            files += entry.is_regular_file();
        // The seven are in.png, text.txt, cut.png, crc.png, strip.zqvf, short.zqvf and out; an
        // abandoned temporary file would be the eighth.
        EXPECT_EQ(files, 7u) << "no file left behind";
    }
}

// Splits a listing into lines and each line into fields at white space. Comparisons then ignore
// the width of the columns, but a path with a space in it would split into two fields.
std::vector<std::vector<std::string>> words(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        lines.emplace_back(std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>());
    }
    return lines;
}

// This program embeds BADGE and LAMP, which zqpic encoded at build time from tests/fixtures/zqpic, and
// the data block KNOB. The tool finds them in the program's file, and they are the very bytes that the
// resource lookup gives this running program.
TEST(Tool, ListsAndDecodesTheResourcesOfAModule) {
    const std::string program = ZQPIC_TEST_PROGRAM;
    const ToolRun listed = zqpicRun({"list", program});
    ASSERT_EQ(listed.exitCode, 0) << listed.errors;
    EXPECT_EQ(listed.errors, "");
    // The sizes follow from the formats: BADGE is 12 + 4 * 6 * 5 = 132 bytes. LAMP has 3 x 2
    // blocks in each of 2 frames and 5 tiles, so 20 + 320 + 24 = 364. Data blocks show a dash for
    // what only pictures have.
    const std::vector<std::vector<std::string>> expected = {
        {program + ":BADGE", "ZQIF", "6x5", "-", "-", "132"},
        {program + ":KNOB", "DATA", "-", "-", "-", "8"},
        {program + ":LAMP", "ZQVF", "9x6", "2", "5", "364"},
    };
    EXPECT_EQ(words(listed.out), expected);

    ScratchFolder folder;
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* fixture;
        uint32_t firstRow, rows;
    };
    // The names are spelled in different cases on purpose: both the tool and the resource lookup
    // must ignore case. Frame 1 of LAMP is rows 6 to 11 of its 12-row fixture.
    const Case cases[] = {
        {"badge", {}, "badge.png", 0, 5},
        {"LAMP", {}, "lamp.png", 0, 12},
        {"Lamp", {"--frame", "1"}, "lamp.png", 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = (folder.path() / "out.png").string();
        std::vector<std::string> arguments{"decode", program + ":" + c.name, out};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolRun run = zqpicRun(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const zqpic::Image source = readPngFile(std::filesystem::path(ZQPIC_FIXTURES) / c.fixture);
        const zqpic::Image decoded = readPngFile(out);
        EXPECT_EQ(decoded.height, c.rows);
        EXPECT_EQ(decoded.pixels,
                  std::vector<ZQ_Pix_A32>(source.pixels.begin() + source.width * c.firstRow,
                                          source.pixels.begin() + source.width * (c.firstRow + c.rows)));

        // The same name now goes to the lookup inside the running program, which is independent of
        // the search through the file.
        const ZQ_ResourceEntry* entry = ZQ_resource_entry(c.name);
        ASSERT_NE(entry, nullptr);
        zqpic::Image inMemory;
        std::string error;
        // Only the last case has options, and they ask for frame 1, so the number is written out
        // here and must follow the table if that changes.
        ASSERT_TRUE(zqpic::decode(entry->data, entry->size, c.options.empty() ? zqpic::kAllFrames : 1,
                                  inMemory, error))
            << error;
        EXPECT_EQ(inMemory.pixels, decoded.pixels);
    }
    // The fixture's values, by hand: frame 1's pixel (4, 0) is red, its neighbours grey.
    ZQ_Vid lamp;
    ASSERT_TRUE(lamp.map(ZQ_resource("lamp")));
    // The third member is red. Row 0 of frame 1 is row 6 of the fixture, so this also shows that
    // the frames were cut at the right row.
    EXPECT_EQ(lamp.frame_pixel(1, 4, 0), (ZQ_Pix_A32{0, 0, 255, 255}));
    EXPECT_EQ(lamp.frame_pixel(0, 4, 0), (ZQ_Pix_A32{128, 128, 128, 255}));
    EXPECT_EQ(lamp.frame_pixel(1, 8, 5), (ZQ_Pix_A32{128, 128, 128, 255}));
}

// A folder lists its files as the resource build takes them; a broken one is reported, the others
// still listed.
TEST(Tool, ListsTheFilesOfAFolder) {
    ScratchFolder folder;
    const auto path = [&](const char* name) { return (folder.path() / name).string(); };
    const std::string fixtures = ZQPIC_FIXTURES;
    ASSERT_EQ(zqpicRun({"encode", fixtures + "/badge.png", path("badge.zqif")}).exitCode, 0);
    ASSERT_EQ(zqpicRun({"encode", "--frames", "2", fixtures + "/lamp.png", path("lamp.zqvf")}).exitCode, 0);
    // No --frames here, yet the listing below expects a ZQVF of one frame: the ending of the
    // output name chooses the format.
    ASSERT_EQ(zqpicRun({"encode", fixtures + "/lamp.png", path("tall.zqvf")}).exitCode, 0);
    // This file, the hidden one and the one in the subfolder hold the same four broken bytes as
    // broken.zqif. If the listing read one of them as a picture, a further error line would
    // appear.
    std::ofstream(path("README.md")) << "ZQIF";
    std::ofstream(path(".hidden.zqif")) << "ZQIF";
    std::ofstream(path("broken.zqif")) << "ZQIF";
    std::ofstream(path("data.bin")) << "0123456789";
    std::filesystem::create_directory(path("sub"));
    std::ofstream(path("sub/inner.zqif")) << "ZQIF";

    // The strip is named again after its folder. Arguments are handled one by one, so it is listed
    // twice.
    const ToolRun run = zqpicRun({"list", folder.path().string(), path("lamp.zqvf")});
    // One unreadable file is enough for a failing status, even though the rest of the listing is
    // complete.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors,
              "zqpic: '" + path("broken.zqif") + "': 4 bytes end inside the 12-byte ZQIF header\n");
    // Within the folder the entries come sorted by path, whatever order the file system returns
    // them in.
    const std::vector<std::vector<std::string>> expected = {
        {path("badge.zqif"), "ZQIF", "6x5", "-", "-", "132"},
        {path("data.bin"), "DATA", "-", "-", "-", "10"},
        {path("lamp.zqvf"), "ZQVF", "9x6", "2", "5", "364"},
        // One frame of 9 x 12: a full grey block, the right edge block and the block with the red pixel.
        {path("tall.zqvf"), "ZQVF", "9x12", "1", "3", "230"},
        {path("lamp.zqvf"), "ZQVF", "9x6", "2", "5", "364"},
    };
    EXPECT_EQ(words(run.out), expected);
}

// The directory holds names of up to 31 characters; the embedding refuses longer ones by name.
TEST(EmbedTool, NamesFitTheDirectory) {
    struct Case {
        std::string name;
        int exitCode;
        std::string error;
    };
    // The limit comes from the directory's 32-byte name field, which must keep one byte for the
    // terminating zero.
    const std::string longest(31, 'N');
    // The resource name is the file name without its ending, so ".zqif" does not count: the first
    // case has 31 characters and the second 32.
    const Case cases[] = {
        {longest + ".zqif", 0, ""},
        {longest + "X.zqif", 1,
         "gives the resource name '" + longest + "X'; names may be 31 characters long at most"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        std::ofstream(folder.path() / c.name) << "ZQIF";
        // This tool takes the table to write first and the inputs after it.
        const ToolRun run = runProgram(
            ZQ_EMBED_TOOL, {(folder.path() / "table.cpp").string(), (folder.path() / c.name).string()});
        EXPECT_EQ(run.exitCode, c.exitCode);
        // The empty text of the accepted case is found in any output, so only the refusal is
        // checked here.
        EXPECT_THAT(run.errors, HasSubstr(c.error));
        // A refused name must leave no table behind, since a later build step could take it for a
        // finished one.
        EXPECT_EQ(std::filesystem::exists(folder.path() / "table.cpp"), c.exitCode == 0);
    }
}

// Both build-time writers put their output where it points and leave the path what it was: a private
// file stays private, a link stays a link to the file that now holds the output, a pipe gets the whole
// output and stays a pipe, a device stays the device.
TEST(Tool, OutputsKeepWhatTheirPathIs) {
    ScratchFolder folder;
    const auto path = [&](const std::string& name) { return (folder.path() / name).string(); };
    ASSERT_TRUE(writeSourcePng(path("in.png"), 3, 5, {PNG_COLOR_TYPE_GRAY, 8, false, [](uint32_t, uint32_t) {
                                                          return std::vector<unsigned>{7};
                                                      }}));
    std::ofstream(path("knob.dat")) << "data";
    // The device may be a node made inside the scratch folder or one elsewhere; the final check on
    // the folder's contents allows for both.
    const std::filesystem::path device = zq_test::nullDevice(folder.path());
    ASSERT_FALSE(device.empty());
    // Lets both programs run through the same checks although their arguments come in a different
    // order.
    struct Writer {
        const char* program;
        std::function<std::vector<std::string>(const std::string& out)> arguments;
    };
    const Writer writers[] = {
        {ZQPIC_TOOL,
         [&](const std::string& out) {
             return std::vector<std::string>{"encode", path("in.png"), out};
         }},
        {ZQ_EMBED_TOOL,
         [&](const std::string& out) {
             return std::vector<std::string>{out, path("knob.dat")};
         }},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.program);
        const auto write = [&](const std::string& out) {
            const ToolRun run = runProgram(writer.program, writer.arguments(out));
            EXPECT_EQ(run.exitCode, 0) << run.errors;
        };
        // Clears what the previous writer left, so each one starts with no output. Removing a link
        // removes the link itself, and names that do not exist yet are passed over.
        for (const char* name : {"fresh", "private", "target", "link", "pipe"})
            std::filesystem::remove(path(name));
        write(path("fresh"));
        // The output to a new file serves as the reference for the other kinds of path. That
        // requires a writer to produce the same bytes each time and not to put the output's name
        // in them.
        const std::string expected = slurp(path("fresh"));
        ASSERT_FALSE(expected.empty());

        std::ofstream(path("private")) << "old";
        // Set explicitly after creation, because the mode of a new file depends on the umask.
        chmod(path("private").c_str(), 0600);
        write(path("private"));
        EXPECT_EQ(zq_test::kindOf(path("private")).permissions, 0600u);
        EXPECT_EQ(slurp(path("private")), expected);

        std::ofstream(path("target")) << "old";
        chmod(path("target").c_str(), 0640);
        // The link is relative, so it resolves within the scratch folder and not in the working
        // directory of the writer.
        std::filesystem::create_symlink("target", path("link"));
        write(path("link"));
        EXPECT_EQ(zq_test::kindOf(path("link")).type, static_cast<mode_t>(S_IFLNK));
        // Mode and content are checked on the target: a writer that replaced the target by a new
        // file would lose 0640, and one that replaced the link would leave "old" here.
        EXPECT_EQ(zq_test::kindOf(path("target")).permissions, 0640u);
        EXPECT_EQ(slurp(path("target")), expected);

        {
            // The reader has to exist before the writer starts, since opening a pipe for writing
            // waits until someone reads. The braces end the reader before the next kind of path is
            // tried.
            zq_test::PipeReader reader(path("pipe"));
            ASSERT_TRUE(reader.ready());
            write(path("pipe"));
            EXPECT_EQ(reader.bytes(), expected);
            EXPECT_EQ(zq_test::kindOf(path("pipe")).type, static_cast<mode_t>(S_IFIFO));
        }

        const zq_test::PathKind before = zq_test::kindOf(device);
        write(device);
        EXPECT_EQ(zq_test::kindOf(device).type, static_cast<mode_t>(S_IFCHR));
        // The same inode shows that the node itself was written to. A new file renamed over the
        // path would have another one.
        EXPECT_EQ(zq_test::kindOf(device).inode, before.inode);
    }
    // The complete list of what may remain, compared as a set because a folder is read in no
    // particular order.
    std::set<std::string> names{"in.png", "knob.dat", "fresh", "private", "target", "link", "pipe"};
    if (device.parent_path() == folder.path()) names.insert(device.filename());
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        found.insert(entry.path().filename());
    EXPECT_EQ(found, names) << "no temporary file left behind";
}

}  // namespace
