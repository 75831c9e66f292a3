// PNG files as pictures of ZQ_Pix_A32: read in any PNG colour type and depth, written as 8-bit RGBA.
// Alpha stays straight and no gamma is applied, so the bytes of an 8-bit RGBA file pass unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/zqpic/Format.h"

namespace zqpic {

// The largest picture read, in pixels (1 GiB of them); larger files are refused before any allocation.
inline constexpr std::size_t kMaxPngPixels = std::size_t{1} << 28;

// Decodes the PNG file held in `bytes`: palette, grey and RGB pictures gain an alpha channel (from a
// tRNS chunk where there is one, else opaque), 16-bit samples are scaled to 8 bits, interlacing is
// undone.
bool readPng(const std::vector<unsigned char>& bytes, Image& image, std::string& error);

// The PNG file of `image`, as 8-bit RGBA without interlacing.
bool writePng(const Image& image, std::vector<unsigned char>& bytes, std::string& error);

}  // namespace zqpic
