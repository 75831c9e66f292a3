// The on/off button: its filmstrip shows off in frame 0 and on in frame 1. A press either
// proposes the opposite state to the owner's value object or toggles the button itself.
#pragma once

#include <atomic>

#include "ZQ/Wid/Strip.h"

class ZQ_API ZQ_Wid_Butt : public ZQ_Wid_Strip {
public:
    // Set on a host's thread while the window's thread paints and hit-tests: each is read whole.
    std::atomic<bool> state{false};
    std::atomic<int32_t> shown_frame{0};  // the frame hit testing reads, as of the last redraw

    // With notification, a new state redraws and then calls `com`; without, nothing changes. Answers
    // the state.
    bool setState(bool on, bool notify);

    void draw(ZQ_Pic_Base<ZQ_Pix_A32>& target, int32_t x, int32_t y, const ZQ_Rect& rect) override;
    void redraw() override;
    void press(int32_t x, int32_t y) override;
    bool hit(int32_t x, int32_t y) override;
    bool isControl() const override;

    static ZQ_value m_val(ZQ_Wid_Butt* self, ZQ_value value);

    static const ZQ_Option options[];
};
