// A one-line text label: the settings of the text, its font and colour, rendered lazily into the
// widget's own picture with a transparent background and blended like a picture widget.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "ZQ/Wid/Pic.h"

class ZQ_API ZQ_Wid_Text_Base : public ZQ_Wid_Pic {
public:
    std::unique_ptr<char[]> text;       // the widget's own copy; "test string" when made
    uint32_t color = 0xFFFFFF;          // 0x00BBGGRR: red is the lowest byte
    uint32_t back_color = 0;            // no option sets it; the background stays transparent
    std::unique_ptr<char[]> font_name;  // the widget's own copy, or none
    int32_t size = 0;                   // character height in pixels
    int32_t horz = 0;                   // negative left, 0 centred, positive right
    bool bold = false;

    ZQ_Wid_Text_Base();

    // Renders first when a setting or the size changed since the last rendering, then blends.
    void draw(ZQ_Pic_Base<ZQ_Pix_A32>& target, int32_t x, int32_t y, const ZQ_Rect& rect) override;
    // Chooses the font for `font_name`, `size` and `bold`; the platform layer does the work.
    virtual void make_font() {}

    static ZQ_value m_text(ZQ_Wid_Text_Base* self, ZQ_value value);
    static ZQ_value m_color(ZQ_Wid_Text_Base* self, ZQ_value value);
    static ZQ_value m_font(ZQ_Wid_Text_Base* self, ZQ_value value);
    static ZQ_value m_size(ZQ_Wid_Text_Base* self, ZQ_value value);
    static ZQ_value m_horz(ZQ_Wid_Text_Base* self, ZQ_value value);
    static ZQ_value m_bold(ZQ_Wid_Text_Base* self, ZQ_value value);

    // The text options over those of ZQ_Wid: a label has no -res. No creator: ZQ_Wid_Text makes them.
    static const ZQ_Option options[];

protected:
    // Set by every option that changes what is shown; the rendering clears it.
    bool dirty_ = true;
    // A label's settings may change on one thread (a host setting a parameter) while a window's thread
    // paints it: the options, the rendering and the drawing each hold this.
    std::recursive_mutex settingsLock_;
};
