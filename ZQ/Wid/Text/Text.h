// The text label that commands create: the portable settings over the platform's rasteriser.
#pragma once

#include "ZQ/Wid/Text/Ft.h"

class ZQ_API ZQ_Wid_Text : public ZQ_Wid_Text_Ft {
public:
    static const ZQ_Option options[];
};
