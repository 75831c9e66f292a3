// The text label's rasteriser on Windows: GDI draws the line into the label's DIB section through a
// memory device context of its own, with a font made by name, height and weight. This header needs no
// windows.h.
#pragma once

#include "ZQ/Wid/Text/Base.h"

struct HFONT__;

class ZQ_API ZQ_Wid_Text_Win32 : public ZQ_Wid_Text_Base {
public:
    // The font the last successful make_font made; without one the device context's own is used.
    HFONT__* font = nullptr;

    ZQ_Wid_Text_Win32() = default;
    // Releases the device context before the font it may hold.
    ~ZQ_Wid_Text_Win32() override;

    // Renders `text` as one line into `picture`, sized to the widget; nothing while detached.
    void update() override;
    // Needs both `font_name` and a `size`; a font that cannot be made keeps the previous one.
    void make_font() override;
};
