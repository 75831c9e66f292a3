// Pictures that are drawn into and shown on Windows: 32-bit DIB sections, top-down, whose memory is
// laid out as the base picture's (the word 0xAARRGGBB), so that GDI can draw text into them and copy
// them to the screen. This header needs no windows.h: the handles are GDI's own opaque types.
#pragma once

#include <cstdint>

#include "ZQ/Pic/Base.h"

struct HDC__;
struct HBITMAP__;

// The 40-byte header GDI describes a DIB section with, field for field, and the one colour-table slot
// that completes its BITMAPINFO.
struct ZQ_Bitmap_Info {
    uint32_t size = 0;
    int32_t width = 0;
    int32_t height = 0;  // negative: rows run from the top
    uint16_t planes = 0;
    uint16_t bit_count = 0;
    uint32_t compression = 0;
    uint32_t size_image = 0;
    int32_t x_pels_per_meter = 0;
    int32_t y_pels_per_meter = 0;
    uint32_t colors_used = 0;
    uint32_t colors_important = 0;
    uint32_t colors[1] = {};
};

template <class TPix>
class ZQ_API ZQ_Pic_Win32 : public ZQ_Pic_Base<TPix> {
public:
    HDC__* dc = nullptr;  // the memory device context its owner draws through, or none
    HBITMAP__* bitmap = nullptr;
    ZQ_Bitmap_Info bitmap_info;

    ZQ_Pic_Win32() = default;
    // Deletes the device context, then the bitmap it may hold.
    ~ZQ_Pic_Win32() override;

    // Replaces the pixels with a zeroed width x height DIB section. A device context that held the old
    // bitmap gets the new one, since GDI cannot delete a bitmap still selected. Without a section the
    // picture is left empty.
    void create(int32_t width, int32_t height) override;
};

extern template class ZQ_Pic_Win32<ZQ_Pix_A32>;
