/*
 * Converts between PNG files held in memory and pictures of ZQ_Pix_A32 by driving libpng. Each
 * direction has an outer function that owns the buffers, the libpng structures and an Io, and an
 * inner one that makes the calls which may fail. libpng moves bytes through callbacks that reach
 * the Io by its io pointer; on an error the message is stored there and control jumps back to the
 * inner function's setjmp, which returns false. The structures and callbacks must therefore be set
 * up before the inner function runs, and the owner's destructors release the structures on return.
 */
#include "tools/zqpic/Png.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>

namespace zqpic {

namespace {

// Where libpng reads from or writes to, and the text of its last error.
struct Io {
    const std::vector<unsigned char>* in = nullptr;
    std::size_t at = 0;
    std::vector<unsigned char>* out = nullptr;
    char message[256] = "";
};

// libpng leaves a failing call by a long jump back to the setjmp of readImage or writeImage.
void onError(png_structp png, png_const_charp message) {
    // The text may sit in a buffer that the jump abandons, so it is copied first, cut to 255
    // characters. libpng requires that an error handler does not return.
    std::snprintf(static_cast<Io*>(png_get_error_ptr(png))->message, sizeof Io::message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are about chunks that libpng skips or repairs; the pixels still come out right.
void onWarning(png_structp, png_const_charp) {}

void readData(png_structp png, png_bytep data, png_size_t length) {
    Io& io = *static_cast<Io*>(png_get_io_ptr(png));
    // `at` never exceeds the size, so the subtraction cannot wrap, whereas at + length could. With
    // 10 of 12 bytes consumed, a request for 4 fails and `at` stays 10.
    if (io.in->size() - io.at < length) png_error(png, "the file ends early");
    std::memcpy(data, io.in->data() + io.at, length);
    io.at += length;
}

void writeData(png_structp png, png_bytep data, png_size_t length) {
    Io& io = *static_cast<Io*>(png_get_io_ptr(png));
    bool stored = true;
    // An exception must not unwind through libpng's C frames, so it ends here and is turned into a
    // libpng error.
    try {
        io.out->insert(io.out->end(), data, data + length);
    } catch (const std::exception&) {
        stored = false;
    }
    if (!stored) png_error(png, "out of memory");  // never jump out of a handler
}

// Nothing is buffered outside the vector, but a function is needed: given null, libpng would fall
// back to flushing the io pointer as a FILE.
void flushData(png_structp) {}

struct ReadStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStruct() { png_destroy_read_struct(&png, &info, nullptr); }
};

struct WriteStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteStruct() { png_destroy_write_struct(&png, &info); }
};

// Every object that must outlive a long jump belongs to the caller; this frame owns none with a
// destructor. Allocation failures leave as exceptions, as usual.
bool readImage(png_structp png, png_infop info, std::vector<unsigned char>& rgba,
               std::vector<png_bytep>& rows, png_uint_32& width, png_uint_32& height) {
    // The jump lands here with a nonzero value, whichever call below failed. Results live in the
    // caller's objects, and no local set below is read after the jump, when its value could be
    // undefined.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    // The transformations are chosen from the header and together give four 8-bit channels. A
    // 4-bit grey picture without tRNS, for example, is expanded to 8 bits, turned into RGB and
    // given a filler byte of 255 as alpha.
    if (depth == 16) png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    // 64-bit arithmetic matters: 65536 x 65536 is 2^32, which would become 0 in 32 bits and pass
    // the limit.
    if (uint64_t{width} * height > kMaxPngPixels) {
        png_error(png, "more pixels than this tool reads (2^28)");
    }
    // The rows below are spaced 4 * width bytes apart, so a longer decoded row would run into the
    // next one and, at the last row, past the buffer.
    if (png_get_rowbytes(png, info) != 4 * std::size_t{width} || png_get_bit_depth(png, info) != 8) {
        png_error(png, "its layout does not convert to 8-bit RGBA");
    }
    rgba.resize(4 * std::size_t{width} * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = rgba.data() + 4 * std::size_t{width} * y;
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off after its pixel data is refused too.
    png_read_end(png, nullptr);
    return true;
}

bool writeImage(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height,
                std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool readPng(const std::vector<unsigned char>& bytes, Image& image, std::string& error) {
    try {
        if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
            error = "not a PNG file";
            return false;
        }
        Io io;
        io.in = &bytes;
        ReadStruct s;
        s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, onError, onWarning);
        if (s.png) s.info = png_create_info_struct(s.png);
        if (!s.info) {
            error = "out of memory";
            return false;
        }
        png_set_read_fn(s.png, &io, readData);
        png_set_user_limits(s.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);  // kMaxPngPixels limits the area
        std::vector<unsigned char> rgba;
        std::vector<png_bytep> rows;
        png_uint_32 width = 0, height = 0;
        if (!readImage(s.png, s.info, rgba, rows, width, height)) {
            error = std::string("not a readable PNG file: ") + io.message;
            return false;
        }
        image.width = width;
        image.height = height;
        image.pixels.resize(std::size_t{width} * height);
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
            const unsigned char* p = rgba.data() + 4 * i;
            // libpng delivers red first while the pixel is initialised blue first: bytes 10, 20,
            // 30, 255 become {30, 20, 10, 255}.
            image.pixels[i] = {p[2], p[1], p[0], p[3]};
        }
        return true;
    } catch (const std::exception&) {
        error = "out of memory";
        return false;
    }
}

bool writePng(const Image& image, std::vector<unsigned char>& bytes, std::string& error) {
    try {
        if (image.width == 0 || image.height == 0 || image.width > PNG_UINT_31_MAX ||
            image.height > PNG_UINT_31_MAX ||
            image.pixels.size() != std::size_t{image.width} * image.height) {
            error = "a PNG cannot hold a picture of " + std::to_string(image.width) + " x " +
                    std::to_string(image.height);
            return false;
        }
        std::vector<unsigned char> rgba(4 * image.pixels.size());
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
            const ZQ_Pix_A32 p = image.pixels[i];
            unsigned char* q = rgba.data() + 4 * i;
            q[0] = p.r, q[1] = p.g, q[2] = p.b, q[3] = p.a;
        }
        std::vector<png_bytep> rows(image.height);
        for (uint32_t y = 0; y < image.height; ++y) rows[y] = rgba.data() + 4 * std::size_t{image.width} * y;

        Io io;
        // writeData appends, so old content has to go first. After a failure `bytes` may hold the
        // start of a PNG.
        bytes.clear();
        io.out = &bytes;
        WriteStruct s;
        s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, onError, onWarning);
        if (s.png) s.info = png_create_info_struct(s.png);
        if (!s.info) {
            error = "out of memory";
            return false;
        }
        png_set_write_fn(s.png, &io, writeData, flushData);
        png_set_user_limits(s.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
        if (!writeImage(s.png, s.info, image.width, image.height, rows)) {
            error = std::string("cannot make the PNG: ") + io.message;
            return false;
        }
        return true;
    } catch (const std::exception&) {
        error = "out of memory";
        return false;
    }
}

}  // namespace zqpic
