// The text label that commands create: the portable settings over the platform's rasteriser.
#pragma once

#if defined(_WIN32)
#include "ZQ/Wid/Text/Win32.h"
using ZQ_Wid_Text_Platform = ZQ_Wid_Text_Win32;
#else
#include "ZQ/Wid/Text/Ft.h"
using ZQ_Wid_Text_Platform = ZQ_Wid_Text_Ft;
#endif

class ZQ_API ZQ_Wid_Text : public ZQ_Wid_Text_Platform {
public:
    static const ZQ_Option options[];
};
