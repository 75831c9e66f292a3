#include "ZQ/Pic/Base.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

uint32_t readWord(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);  // resources are little-endian, as is this platform
    return v;
}

// x mod n in 0 .. n - 1, for rectangles that start left of or above the picture too.
int32_t wrap(int32_t x, int32_t n) {
    const int32_t m = x % n;
    return m < 0 ? m + n : m;
}

}  // namespace

template <class TPix>
bool ZQ_Pic_Base<TPix>::map(const void* resource) {
    if (!resource) return false;  // the lookup has reported it already
    const auto* bytes = static_cast<const unsigned char*>(resource);
    if (std::memcmp(bytes, "ZQIF", 4) != 0) {
        ZQ_error_func(__FILE__, __LINE__, "ZQ_Pic_Base<TPix>::map", __DATE__, __TIME__,
                      "Invalid ZQIF header");
        return false;
    }
    owned_.reset();
    width = static_cast<int32_t>(readWord(bytes + 4));
    height = static_cast<int32_t>(readWord(bytes + 8));
    pixels = reinterpret_cast<TPix*>(const_cast<unsigned char*>(bytes + 12));
    return true;
}

template <class TPix>
void ZQ_Pic_Base<TPix>::create(int32_t newWidth, int32_t newHeight) {
    owned_.reset();
    pixels = nullptr;
    width = height = 0;
    if (newWidth <= 0 || newHeight <= 0) return;
    owned_.reset(new (std::nothrow) TPix[static_cast<std::size_t>(newWidth) * newHeight]);
    if (!owned_) return;
    pixels = owned_.get();
    width = newWidth;
    height = newHeight;
}

template <class TPix>
void ZQ_Pic_Base<TPix>::blend(ZQ_Pic_Base& target, int32_t x, int32_t y, const ZQ_Rect& rect) const {
    if (!pixels || width <= 0 || height <= 0 || rect.empty()) return;
    const int32_t columns = rect.width();
    const int32_t firstColumn = wrap(rect.left, width);
    int32_t sourceRow = wrap(rect.top, height);
    for (int32_t dy = 0; dy < rect.height(); ++dy) {
        const TPix* from = row(sourceRow);
        TPix* to = target.row(y + dy) + x;
        // Runs up to the picture's right edge, then again from its left: the inner loop has no wrap.
        for (int32_t done = 0, sx = firstColumn; done < columns; sx = 0) {
            const int32_t run = std::min(columns - done, width - sx);
            for (int32_t i = 0; i < run; ++i) ZQ_blend_pixel(to[done + i], from[sx + i]);
            done += run;
        }
        if (++sourceRow == height) sourceRow = 0;
    }
}

template class ZQ_Pic_Base<ZQ_Pix_A32>;
