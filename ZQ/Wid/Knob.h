// The continuous control: frame k of its filmstrip is position k, mapped linearly onto min ... max.
// Each pixel a drag goes right or up is one position more.
#pragma once

#include <atomic>

#include "ZQ/Wid/Strip.h"

class ZQ_API ZQ_Wid_Knob : public ZQ_Wid_Strip {
public:
    // Where the drag counts from: a point in widget pixels and the position shown at that point.
    int32_t anchor_x = 0, anchor_y = 0, anchor_frame = 0;
    float min = 0.0f, max = 100.0f;  // min may exceed max
    // May lie outside the strip. A host's thread moves the knob while the window's thread paints it.
    std::atomic<int32_t> frame{0};

    // The value of position `position`.
    float valueOf(int32_t position) const;
    // The position of value `v`, not limited to the strip.
    int32_t positionOf(float v) const;
    // Moves to the position of `v` (once a strip has been named) and answers the value shown.
    float moveTo(float v);

    void draw(ZQ_Pic_Base<ZQ_Pix_A32>& target, int32_t x, int32_t y, const ZQ_Rect& rect) override;
    void redraw() override;
    void press(int32_t x, int32_t y) override;
    void drag(int32_t x, int32_t y) override;
    bool hit(int32_t x, int32_t y) override;
    bool isControl() const override;

    static ZQ_value m_val(ZQ_Wid_Knob* self, ZQ_value value);
    static ZQ_value m_mn(ZQ_Wid_Knob* self, ZQ_value value);
    static ZQ_value m_mx(ZQ_Wid_Knob* self, ZQ_value value);

    static const ZQ_Option options[];
};
