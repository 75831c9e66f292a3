#include "ZQ/Wid/Text/Win32.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr UINT kAlignments[] = {DT_LEFT, DT_CENTER, DT_RIGHT};

}  // namespace

ZQ_Wid_Text_Win32::~ZQ_Wid_Text_Win32() {
    if (picture.dc) DeleteDC(picture.dc);
    picture.dc = nullptr;
    if (font) DeleteObject(font);
}

void ZQ_Wid_Text_Win32::update() {
    std::lock_guard settings(settingsLock_);
    if (!window) return;
    if (picture.width != width || picture.height != height) picture.create(width, height);
    dirty_ = false;
    if (!picture.pixels) return;
    if (!picture.dc) {
        picture.dc = CreateCompatibleDC(window->back_buffer.dc);
        if (!picture.dc) return;
        SetMapMode(picture.dc, MM_TEXT);
    }
    // The text always goes into the picture that is shown, even after a new create.
    SelectObject(picture.dc, picture.bitmap);
    if (font) SelectObject(picture.dc, font);

    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(picture.width) * picture.height;
    std::fill(picture.pixels, picture.pixels + count, ZQ_Pix_A32{0, 0, 0, 0});
    if (!text || !text[0]) return;

    // White on the black background gives each pixel's coverage; the colour is put in afterwards.
    SetBkColor(picture.dc, back_color);
    SetBkMode(picture.dc, OPAQUE);
    SetTextColor(picture.dc, RGB(255, 255, 255));
    RECT box{0, 0, picture.width, picture.height};
    const UINT alignment = kAlignments[horz < 0 ? 0 : horz > 0 ? 2 : 1];
    DrawTextA(picture.dc, text.get(), -1, &box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | alignment);
    // GDI may still be drawing into the section; the pixels are read only after it has finished.
    GdiFlush();

    // Covered pixels take the text colour with their coverage as alpha, as on the other platforms:
    // smoothed edges fade out instead of darkening toward the black they were drawn on.
    const ZQ_Pix_A32 ink{static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                         static_cast<uint8_t>(color), 0};
    for (ZQ_Pix_A32* p = picture.pixels; p != picture.pixels + count; ++p) {
        const uint8_t coverage = std::max({p->r, p->g, p->b});
        *p = coverage ? ZQ_Pix_A32{ink.b, ink.g, ink.r, coverage} : ZQ_Pix_A32{0, 0, 0, 0};
    }
}

void ZQ_Wid_Text_Win32::make_font() {
    std::lock_guard settings(settingsLock_);
    if (!font_name || size == 0) return;
    // A negative height asks for the character height rather than the cell's.
    const int height = size == INT32_MIN ? INT32_MAX : -size;
    HFONT made = CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                             OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             font_name.get());
    if (!made) return;
    // The device context may hold the old font; GDI deletes only a font no context holds.
    if (picture.dc) SelectObject(picture.dc, made);
    if (font) DeleteObject(font);
    font = made;
}
