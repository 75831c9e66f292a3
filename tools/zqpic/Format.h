// Writing ZQIF pictures and ZQVF filmstrips, checking resources from outside completely, and reading
// them back through the framework's own readers. Nothing here throws: every failure comes back as
// false with a sentence in `error`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ZQ/Pic/Pixel.h"

namespace zqpic {

// Pixels row by row from the top, no padding. A filmstrip's frames are stacked from the top: frame f
// is rows f * frame height onwards.
struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<ZQ_Pix_A32> pixels;
};

enum class Format { ZQIF, ZQVF };
const char* formatName(Format format);

// What a resource holds, once `describe` has checked all of it.
struct Description {
    Format format = Format::ZQIF;
    uint32_t width = 0;   // of one frame
    uint32_t height = 0;  // of one frame
    uint32_t frames = 1;  // 1 for a ZQIF
    uint32_t tiles = 0;   // 0 for a ZQIF
    std::size_t bytes = 0;
};

// The most tiles that 16-bit tile numbers address.
inline constexpr uint32_t kMaxTiles = 65536;

// A ZQIF of `width` x `height` pixels; `pixels` holds exactly that many.
bool encodePicture(uint32_t width, uint32_t height, std::span<const ZQ_Pix_A32> pixels,
                   std::vector<unsigned char>& out, std::string& error);

// A ZQVF of `frames` frames of `width` x `height`, stacked in `pixels`. Identical 4 x 4 blocks, within a
// frame and across frames, share one tile; the parts of edge blocks beyond the frame are transparent
// zero pixels. Fails when more than kMaxTiles distinct blocks occur.
bool encodeFilmstrip(uint32_t width, uint32_t height, uint32_t frames, std::span<const ZQ_Pix_A32> pixels,
                     std::vector<unsigned char>& out, std::string& error);

// Checks that the `size` bytes at `bytes` are exactly one ZQIF or ZQVF: magic, sizes the framework's
// readers can address, the exact length and every tile number below the tile count. Reads nothing
// beyond `size`; `bytes` needs no alignment.
bool describe(const void* bytes, std::size_t size, Description& out, std::string& error);

// Every frame of a resource stacked from the top, or only frame `frame`, decoded by ZQ_Pic_Base::map
// and ZQ_Vid::frame_pixel after `describe` has accepted the bytes. A ZQIF counts as one frame.
inline constexpr uint32_t kAllFrames = UINT32_MAX;
bool decode(const void* bytes, std::size_t size, uint32_t frame, Image& out, std::string& error);

}  // namespace zqpic
