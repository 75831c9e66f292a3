// What the button and the knob share: a filmstrip named by `-res`, and the two ways they tell their
// owner of a change, a plain routine (`-com` with `-dat`) or a bound value (`-var`, whose `changed`
// gets `-dat`).
#pragma once

#include <memory>

#include "ZQ/Vid/Vid.h"
#include "ZQ/Wid/Wid.h"

class ZQ_API ZQ_Wid_Strip : public ZQ_Wid {
public:
    ZQ_Vid strip;
    ZQ_Routine com = nullptr;
    void* dat = nullptr;
    std::unique_ptr<char[]> res;  // the widget's own copy of the resource name
    ZQ_value* var = nullptr;

    // Pixel (x, y) of `frame` for hit testing: true when it lies in the strip and is at least half
    // opaque.
    bool claims(int64_t frame, int32_t x, int32_t y) const;

    static ZQ_value m_res(ZQ_Wid_Strip* self, ZQ_value value);
    static ZQ_value m_com(ZQ_Wid_Strip* self, ZQ_value value);
    static ZQ_value m_var(ZQ_Wid_Strip* self, ZQ_value value);
    static ZQ_value m_dat(ZQ_Wid_Strip* self, ZQ_value value);
};
