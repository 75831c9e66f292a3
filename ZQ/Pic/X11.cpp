/*
 * Zeroes the pixels the base allocates, so pictures start transparent.
 */
#include "ZQ/Pic/X11.h"

#include <cstring>

template <class TPix>
void ZQ_Pic_X11<TPix>::create(int32_t width, int32_t height) {
    ZQ_Pic_Base<TPix>::create(width, height);
    // Null after a non-positive size or failed allocation.
    if (this->pixels)
        std::memset(static_cast<void*>(this->pixels), 0, sizeof(TPix) * this->width * this->height);
}

template class ZQ_Pic_X11<ZQ_Pix_A32>;
