// The picture class that the framework draws into: the platform's picture.
#pragma once

#if defined(_WIN32)
#include "ZQ/Pic/Win32.h"
template <class TPix>
using ZQ_Pic_Platform = ZQ_Pic_Win32<TPix>;
#else
#include "ZQ/Pic/X11.h"
template <class TPix>
using ZQ_Pic_Platform = ZQ_Pic_X11<TPix>;
#endif

template <class TPix>
class ZQ_API ZQ_Pic : public ZQ_Pic_Platform<TPix> {
public:
    void create(int32_t width, int32_t height) override { ZQ_Pic_Platform<TPix>::create(width, height); }
};
