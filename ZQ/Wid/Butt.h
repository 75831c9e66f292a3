// The on/off button: frame 0 of its filmstrip is the off look, frame 1 the on look. A press either
// proposes the opposite state to the owner's value object or toggles the button itself.
#pragma once

#include "ZQ/Vid/Vid.h"
#include "ZQ/Wid/Wid.h"

class ZQ_API ZQ_Wid_Butt : public ZQ_Wid {
public:
    ZQ_Vid strip;
    bool state = false;
    int32_t shown_frame = 0;  // the frame hit testing reads, as of the last redraw
    ZQ_Routine com = nullptr;
    void* dat = nullptr;
    std::unique_ptr<char[]> res;
    ZQ_value* var = nullptr;

    // With notification, a new state redraws and then calls `com`; without, nothing changes. Answers
    // the state.
    bool setState(bool on, bool notify);

    void draw(ZQ_Pic_Base<ZQ_Pix_A32>& target, int32_t x, int32_t y, const ZQ_Rect& rect) override;
    void redraw() override;
    void press(int32_t x, int32_t y) override;
    bool hit(int32_t x, int32_t y) override;

    static ZQ_value m_res(ZQ_Wid_Butt* self, ZQ_value value);
    static ZQ_value m_com(ZQ_Wid_Butt* self, ZQ_value value);
    static ZQ_value m_var(ZQ_Wid_Butt* self, ZQ_value value);
    static ZQ_value m_val(ZQ_Wid_Butt* self, ZQ_value value);
    static ZQ_value m_dat(ZQ_Wid_Butt* self, ZQ_value value);

    static const ZQ_Option options[];
};

// Reads pixel (x, y) of `frame` for hit testing: true when it lies in the strip and is at least half
// opaque.
ZQ_API bool ZQ_strip_claims(const ZQ_Vid& strip, int64_t frame, int32_t x, int32_t y);

// Maps the ZQVF resource `name` into `strip` after keeping a copy of the name in `res`.
ZQ_API void ZQ_map_strip(ZQ_Vid& strip, std::unique_ptr<char[]>& res, const char* name);
