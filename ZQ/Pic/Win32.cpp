#include "ZQ/Pic/Win32.h"

#include <windows.h>

#include <cstring>

static_assert(sizeof(ZQ_Bitmap_Info) == sizeof(BITMAPINFO));
static_assert(sizeof(BITMAPINFOHEADER) == 40);

template <class TPix>
ZQ_Pic_Win32<TPix>::~ZQ_Pic_Win32() {
    if (dc) DeleteDC(dc);
    if (bitmap) DeleteObject(bitmap);
}

template <class TPix>
void ZQ_Pic_Win32<TPix>::create(int32_t newWidth, int32_t newHeight) {
    this->owned_.reset();
    this->pixels = nullptr;
    this->width = this->height = 0;

    bitmap_info = ZQ_Bitmap_Info{};
    bitmap_info.size = sizeof(BITMAPINFOHEADER);
    bitmap_info.width = newWidth;
    bitmap_info.height = -newHeight;
    bitmap_info.planes = 1;
    bitmap_info.bit_count = 32;
    bitmap_info.compression = BI_RGB;

    HBITMAP made = nullptr;
    void* bits = nullptr;
    if (newWidth > 0 && newHeight > 0) {
        BITMAPINFO info;
        std::memcpy(&info, &bitmap_info, sizeof info);
        made = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bits && made) {
            DeleteObject(made);
            made = nullptr;
        }
    }
    HBITMAP old = bitmap;
    if (made && dc) SelectObject(dc, made);
    // A bitmap that the device context still holds is kept until a new one takes its place.
    if (old && (made || !dc)) {
        DeleteObject(old);
        old = nullptr;
    }
    bitmap = made ? made : old;
    if (!made) return;
    this->pixels = static_cast<TPix*>(bits);
    this->width = newWidth;
    this->height = newHeight;
}

template class ZQ_Pic_Win32<ZQ_Pix_A32>;
