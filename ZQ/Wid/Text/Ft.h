// The text label's rasteriser: FreeType draws the line, fontconfig picks the face by name. No header of
// either leaks out of Ft.cpp.
#pragma once

#include "ZQ/Wid/Text/Base.h"

// A face of the process-wide cache; it lives as long as the process.
struct ZQ_Text_Face;

class ZQ_API ZQ_Wid_Text_Ft : public ZQ_Wid_Text_Base {
public:
    // The face that the last successful make_font chose and the character height it was made for; without
    // one the label uses fontconfig's sans-serif at the stock height.
    ZQ_Text_Face* font = nullptr;
    int32_t fontSize = 0;

    // Renders `text` as one line into `picture`, sized to the widget; nothing while detached.
    void update() override;
    // Needs both `font_name` and a `size`; a face that cannot be loaded keeps the previous font.
    void make_font() override;
};
