// Pictures that are drawn into and shown: plain 32-bit memory in the layout of a depth-24 TrueColor
// X visual (the word 0xAARRGGBB), zeroed when made, which the frame window pushes to the X server.
// Stands where a device-independent bitmap would on another desktop; this header needs no X11.
#pragma once

#include "ZQ/Pic/Base.h"

template <class TPix>
class ZQ_API ZQ_Pic_X11 : public ZQ_Pic_Base<TPix> {
public:
    // Replaces the pixels with width x height zeroed ones; without memory the picture is left empty.
    void create(int32_t width, int32_t height) override;
};

extern template class ZQ_Pic_X11<ZQ_Pix_A32>;
