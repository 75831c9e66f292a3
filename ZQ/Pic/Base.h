// A picture: width x height pixels, rows from the top without padding. Its pixels are mapped from a
// ZQIF resource (owned by the module), or made by `create`.
#pragma once

#include <cstdint>
#include <memory>

#include "ZQ/Pic/Pixel.h"
#include "ZQ_cfuncs/ZQ_cfuncs.h"

template <class TPix>
class ZQ_API ZQ_Pic_Base {
public:
    int32_t width = 0;
    int32_t height = 0;
    TPix* pixels = nullptr;

    ZQ_Pic_Base() = default;
    ZQ_Pic_Base(const ZQ_Pic_Base&) = delete;
    ZQ_Pic_Base& operator=(const ZQ_Pic_Base&) = delete;
    virtual ~ZQ_Pic_Base() = default;

    // Points the picture at the pixels of a ZQIF resource, in place. A wrong magic is reported and
    // leaves the picture as it was.
    bool map(const void* resource);

    // Makes width x height pixels of plain memory (unset), freeing what an earlier create made.
    virtual void create(int32_t width, int32_t height);

    TPix* row(int32_t y) const { return pixels + static_cast<std::ptrdiff_t>(y) * width; }

    // Blends the part `rect` of this picture onto `target` with its top-left corner at (x, y). A
    // `rect` beyond the picture repeats it (tiling from the picture's own origin). The caller keeps the
    // destination inside `target`.
    void blend(ZQ_Pic_Base& target, int32_t x, int32_t y, const ZQ_Rect& rect) const;

protected:
    // Storage that `create` made; mapped pixels belong to the module.
    std::unique_ptr<TPix[]> owned_;
};

extern template class ZQ_Pic_Base<ZQ_Pix_A32>;
