/*
 * Packs 32-bit pixels into two resource layouts, plain pictures (ZQIF) and tiled filmstrips
 * (ZQVF), and checks and unpacks them again. Both encoders validate the sizes and the pixel count
 * before they build any output. Decoding starts with describe, whose checks on length and tile
 * numbers are what allow the framework's readers to run on the data. The public functions that
 * allocate catch exceptions and turn them into a false result with a message.
 */
#include "tools/zqpic/Format.h"

#include <array>
#include <bit>
#include <cstring>
#include <exception>
#include <unordered_map>

#include "ZQ/Pic/Base.h"
#include "ZQ/Vid/Vid.h"

namespace zqpic {

namespace {

// readWord, putWord and the block index copy integers as they lie in memory, so another byte order
// would read and write swapped values.
static_assert(std::endian::native == std::endian::little, "resources are stored in the native order");

// Magic, width and height, 4 bytes each.
constexpr std::size_t kPictureHeader = 12;
// Magic, width, height, tile count and frame count, 4 bytes each.
constexpr std::size_t kStripHeader = 20;
// 4 x 4 pixels of 4 bytes.
constexpr std::size_t kTileBytes = 64;
constexpr uint64_t kMaxSide = INT32_MAX;  // the readers hold sizes as signed 32-bit

using Tile = std::array<uint32_t, 16>;

// Mixes the 16 words in order, then folds high bits into the low ones. A collision only costs
// time, since the map still compares whole tiles.
struct TileHash {
    std::size_t operator()(const Tile& tile) const {
        uint64_t h = 0x9e3779b97f4a7c15u;
        for (uint32_t word : tile) h = (h ^ word) * 0x100000001b3u;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

// Copies rather than casts, because `p` may have any alignment.
uint32_t readWord(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// `out` must already hold at least `at` + 4 bytes; nothing grows here.
void putWord(std::vector<unsigned char>& out, std::size_t at, uint32_t value) {
    std::memcpy(out.data() + at, &value, 4);
}

// Rounds up, so a partly filled block counts: 5 pixels need 2 blocks, 8 also need 2. In 64 bits
// the + 3 cannot wrap.
uint64_t blocks(uint64_t side) { return (side + 3) / 4; }

std::string sizeText(uint64_t width, uint64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Sizes that the framework's readers can address: each side fits a signed 32-bit integer, and a
// filmstrip's block numbers (frame * BX * BY + by * BX + bx) fit the 32 bits they are computed in.
bool checkSizes(Format format, uint64_t width, uint64_t height, uint64_t frames, std::string& error) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
        error = "size " + sizeText(width, height) + " is outside 1 .. " + std::to_string(kMaxSide) +
                " in each direction";
        return false;
    }
    // A picture has neither frames nor a block index, so the remaining limits do not concern it.
    if (format == Format::ZQIF) return true;
    if (frames == 0) {
        error = "a ZQVF needs at least one frame";
        return false;
    }
    const uint64_t perFrame = blocks(width) * blocks(height);
    // Dividing avoids a product that could overflow, and `perFrame` is at least 1 because both
    // sides are. For 640 x 480 there are 160 * 120 = 19200 blocks a frame, which allows 223696
    // frames.
    if (perFrame > INT32_MAX || frames > (uint64_t{1} << 32) / perFrame) {
        error = std::to_string(frames) + " frames of " + sizeText(width, height) +
                " have more blocks than 32-bit block numbers address";
        return false;
    }
    return true;
}

// 12 + 4wh or 20 + 64T + 2F * BX * BY; false when it does not fit a size_t.
bool expectedLength(const Description& d, std::size_t& length) {
    // A 2 x 3 picture takes 12 + 24 = 36 bytes. A 5 x 4 strip with 1 frame and 3 tiles takes 20 +
    // 192 + 2 * 2 = 216.
    uint64_t n = 0;
    if (d.format == Format::ZQIF) {
        return !__builtin_mul_overflow(uint64_t{d.width}, uint64_t{d.height}, &n) &&
               !__builtin_mul_overflow(n, uint64_t{4}, &n) &&
               !__builtin_add_overflow(n, uint64_t{kPictureHeader}, &length);
    }
    // checkSizes has kept F * BX * BY within 2^32, so this cannot overflow 64 bits.
    n = kStripHeader + kTileBytes * uint64_t{d.tiles} +
        2 * uint64_t{d.frames} * blocks(d.width) * blocks(d.height);
    length = static_cast<std::size_t>(n);
    return true;
}

std::string lengthText(const Description& d) {
    if (d.format == Format::ZQIF) return "a ZQIF of " + sizeText(d.width, d.height);
    return "a ZQVF of " + std::to_string(d.frames) + " frames of " + sizeText(d.width, d.height) + " with " +
           std::to_string(d.tiles) + " tiles";
}

// The order of the checks matters: magic, header, tile count, sizes, exact length, then the index.
// Each step makes the reads or the arithmetic of the next one valid. A failure after the magic
// leaves `d` partly filled.
bool describeUnchecked(const unsigned char* bytes, std::size_t size, Description& d, std::string& error) {
    if (size < 4 || (std::memcmp(bytes, "ZQIF", 4) != 0 && std::memcmp(bytes, "ZQVF", 4) != 0)) {
        error = "not a ZQIF or ZQVF resource (no magic)";
        return false;
    }
    d = {};
    // The third letter is the only one in which the two magics differ.
    d.format = bytes[2] == 'I' ? Format::ZQIF : Format::ZQVF;
    const std::size_t header = d.format == Format::ZQIF ? kPictureHeader : kStripHeader;
    if (size < header) {
        error = std::to_string(size) + " bytes end inside the " + std::to_string(header) + "-byte " +
                formatName(d.format) + " header";
        return false;
    }
    d.width = readWord(bytes + 4);
    d.height = readWord(bytes + 8);
    if (d.format == Format::ZQVF) {
        d.tiles = readWord(bytes + 12);
        d.frames = readWord(bytes + 16);
        if (d.tiles > kMaxTiles) {
            error = "tile count " + std::to_string(d.tiles) + " is more than 16-bit tile numbers address (" +
                    std::to_string(kMaxTiles) + ")";
            return false;
        }
    }
    if (!checkSizes(d.format, d.width, d.height, d.frames, error)) return false;
    std::size_t length = 0;
    if (!expectedLength(d, length)) {
        error = lengthText(d) + " is larger than memory can hold";
        return false;
    }
    // The length must match exactly, so trailing bytes are refused as well as missing ones. From
    // here on the tiles and the index are known to lie within the data.
    if (size != length) {
        error = lengthText(d) + " is " + std::to_string(length) + " bytes, not " + std::to_string(size);
        return false;
    }
    d.bytes = size;
    if (d.format == Format::ZQIF) return true;

    const std::size_t perFrame = blocks(d.width) * blocks(d.height);
    const unsigned char* index = bytes + kStripHeader + kTileBytes * d.tiles;
    // Entries run through the blocks of frame 0, then frame 1 and so on. With 2 blocks a frame,
    // entry 5 is block 1 of frame 2. A strip with no tiles fails at its first entry.
    for (std::size_t entry = 0; entry < perFrame * d.frames; ++entry) {
        uint16_t tile;
        std::memcpy(&tile, index + 2 * entry, 2);
        if (tile >= d.tiles) {
            error = "block " + std::to_string(entry % perFrame) + " of frame " +
                    std::to_string(entry / perFrame) + " holds tile number " + std::to_string(tile) +
                    ", but there are " + std::to_string(d.tiles) + " tiles";
            return false;
        }
    }
    return true;
}

// Cuts each frame into 4 x 4 tiles, stores each distinct tile once and writes a 16-bit tile number
// per block. Callers must have checked the sizes and the pixel count, since the loops index
// `pixels` without further tests. Running out of tile numbers leaves `out` untouched.
bool encodeStrip(uint32_t width, uint32_t height, uint32_t frames, std::span<const ZQ_Pix_A32> pixels,
                 std::vector<unsigned char>& out, std::string& error) {
    const uint32_t across = static_cast<uint32_t>(blocks(width)),
                   down = static_cast<uint32_t>(blocks(height));
    std::unordered_map<Tile, uint32_t, TileHash> numbers;
    std::vector<Tile> dictionary;
    std::vector<uint16_t> index;
    index.reserve(std::size_t{across} * down * frames);
    for (uint32_t f = 0; f < frames; ++f) {
        const ZQ_Pix_A32* frame = pixels.data() + std::size_t{f} * width * height;
        for (uint32_t by = 0; by < down; ++by) {
            for (uint32_t bx = 0; bx < across; ++bx) {
                Tile tile{};  // past the frame's edge: transparent zero
                for (uint32_t y = 4 * by; y < 4 * by + 4 && y < height; ++y) {
                    for (uint32_t x = 4 * bx; x < 4 * bx + 4 && x < width; ++x) {
                        // Row by row within the tile: pixel (6, 5) lies in block (1, 1) and goes
                        // to 4 * 1 + 2 = 6.
                        tile[4 * (y - 4 * by) + (x - 4 * bx)] = frame[std::size_t{y} * width + x].word();
                    }
                }
                // A new tile gets the dictionary's current size as its number, which is the
                // position it is then pushed to. A tile seen before keeps its first number, in
                // whichever frame it appeared.
                auto [at, added] = numbers.try_emplace(tile, static_cast<uint32_t>(dictionary.size()));
                if (added) {
                    // Tested before the push, so exactly kMaxTiles tiles are still accepted. The
                    // surplus map entry goes away with the map on return.
                    if (dictionary.size() == kMaxTiles) {
                        error = "needs more than " + std::to_string(kMaxTiles) +
                                " distinct 4 x 4 tiles, more than 16-bit tile numbers address (reached in "
                                "frame " +
                                std::to_string(f) + ")";
                        return false;
                    }
                    dictionary.push_back(tile);
                }
                index.push_back(static_cast<uint16_t>(at->second));
            }
        }
    }
    // Header, tiles in number order, then the index, with no padding between them;
    // describeUnchecked expects the same layout.
    out.assign(kStripHeader + kTileBytes * dictionary.size() + 2 * index.size(), 0);
    std::memcpy(out.data(), "ZQVF", 4);
    putWord(out, 4, width);
    putWord(out, 8, height);
    putWord(out, 12, static_cast<uint32_t>(dictionary.size()));
    putWord(out, 16, frames);
    std::memcpy(out.data() + kStripHeader, dictionary.data(), kTileBytes * dictionary.size());
    std::memcpy(out.data() + kStripHeader + kTileBytes * dictionary.size(), index.data(), 2 * index.size());
    return true;
}

// Guards the encoders' copies: with fewer pixels than the sizes promise, they would read past the
// span.
bool pixelCountMatches(uint64_t width, uint64_t height, uint64_t frames, std::size_t given,
                       std::string& error) {
    if (width * height * frames == given) return true;  // checkSizes keeps the product within 64 bits
    error = std::to_string(given) + " pixels given for " + std::to_string(frames) + " x " +
            sizeText(width, height);
    return false;
}

}  // namespace

const char* formatName(Format format) { return format == Format::ZQIF ? "ZQIF" : "ZQVF"; }

bool encodePicture(uint32_t width, uint32_t height, std::span<const ZQ_Pix_A32> pixels,
                   std::vector<unsigned char>& out, std::string& error) {
    try {
        if (!checkSizes(Format::ZQIF, width, height, 1, error)) return false;
        if (!pixelCountMatches(width, height, 1, pixels.size(), error)) return false;
        out.assign(kPictureHeader + 4 * pixels.size(), 0);
        std::memcpy(out.data(), "ZQIF", 4);
        putWord(out, 4, width);
        putWord(out, 8, height);
        std::memcpy(out.data() + kPictureHeader, pixels.data(), 4 * pixels.size());
        return true;
    } catch (const std::exception&) {
        error = "out of memory";
        return false;
    }
}

// `pixels` holds the frames one after another, each row by row from the top.
bool encodeFilmstrip(uint32_t width, uint32_t height, uint32_t frames, std::span<const ZQ_Pix_A32> pixels,
                     std::vector<unsigned char>& out, std::string& error) {
    try {
        if (!checkSizes(Format::ZQVF, width, height, frames, error)) return false;
        if (!pixelCountMatches(width, height, frames, pixels.size(), error)) return false;
        return encodeStrip(width, height, frames, pixels, out, error);
    } catch (const std::exception&) {
        error = "out of memory";
        return false;
    }
}

bool describe(const void* bytes, std::size_t size, Description& out, std::string& error) {
    try {
        return describeUnchecked(static_cast<const unsigned char*>(bytes), size, out, error);
    } catch (const std::exception&) {  // only the message texts allocate
        error = "out of memory";
        return false;
    }
}

// Unpacks one frame, or with kAllFrames all of them stacked downwards in one image: 3 frames of 10
// x 20 give 10 x 60.
bool decode(const void* bytes, std::size_t size, uint32_t frame, Image& out, std::string& error) {
    Description d;
    if (!describe(bytes, size, d, error)) return false;
    try {
        if (frame != kAllFrames && frame >= d.frames) {
            error = "frame " + std::to_string(frame) + " is outside 0 .. " + std::to_string(d.frames - 1);
            return false;
        }
        // The readers take the resource in place and need its 16-bit tile numbers aligned.
        std::vector<uint64_t> aligned(size / 8 + 1);
        // size / 8 + 1 words cover any remainder: 216 bytes get 28 words, or 224 bytes.
        std::memcpy(aligned.data(), bytes, size);
        const uint32_t first = frame == kAllFrames ? 0 : frame;
        const uint32_t count = frame == kAllFrames ? d.frames : 1;
        out.width = d.width;
        out.height = d.height * count;
        out.pixels.resize(std::size_t{d.width} * d.height * count);
        if (d.format == Format::ZQIF) {
            ZQ_Pic_Base<ZQ_Pix_A32> picture;
            if (!picture.map(aligned.data())) return false;  // describe has seen the magic
            std::memcpy(out.pixels.data(), picture.pixels, 4 * out.pixels.size());
            return true;
        }
        ZQ_Vid strip;
        if (!strip.map(aligned.data())) return false;
        // `to` only moves forward, so each frame starts right below the last row of the one
        // before.
        ZQ_Pix_A32* to = out.pixels.data();
        for (uint32_t f = first; f < first + count; ++f) {
            for (int32_t y = 0; y < strip.height; ++y) {
                for (int32_t x = 0; x < strip.width; ++x) *to++ = strip.frame_pixel(f, x, y);
            }
        }
        return true;
    } catch (const std::exception&) {
        error = "out of memory";
        return false;
    }
}

}  // namespace zqpic
