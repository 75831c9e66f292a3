// A widget that shows a ZQIF picture of the resources, repeated when the widget is larger.
#pragma once

#include "ZQ/Pic/Pic.h"
#include "ZQ/Wid/Wid.h"

class ZQ_API ZQ_Wid_Pic : public ZQ_Wid {
public:
    ZQ_Pic<ZQ_Pix_A32> picture;
    std::unique_ptr<char[]> res;

    void draw(ZQ_Pic_Base<ZQ_Pix_A32>& target, int32_t x, int32_t y, const ZQ_Rect& rect) override;

    static ZQ_value m_res(ZQ_Wid_Pic* self, ZQ_value value);

    static const ZQ_Option options[];
};
