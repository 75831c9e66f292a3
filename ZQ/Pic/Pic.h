// The picture class that the framework draws into: the platform's picture.
#pragma once

#include "ZQ/Pic/X11.h"

template <class TPix>
class ZQ_API ZQ_Pic : public ZQ_Pic_X11<TPix> {
public:
    void create(int32_t width, int32_t height) override { ZQ_Pic_X11<TPix>::create(width, height); }
};
