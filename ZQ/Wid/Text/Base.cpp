/*
 * Keeps a label's settings and draws the label from a cached rendering. An option handler that
 * takes a change sets dirty_, and the next draw() calls update() before blending, so several
 * changes in a row cost one rendering. A change of name, size or weight also calls make_font() at
 * once. Each handler answers the setting as it stands after the call.
 */
#include "ZQ/Wid/Text/Base.h"

#include <cstring>

const ZQ_Option ZQ_Wid_Text_Base::options[] = {
    ZQ_no_creator_row(),
    ZQ_option_row<&ZQ_Wid_Text_Base::m_text>("text", ZQ_TEXT_REFERENCE),
    ZQ_option_row<&ZQ_Wid_Text_Base::m_color>("color"),
    ZQ_option_row<&ZQ_Wid_Text_Base::m_font>("font", ZQ_TEXT_REFERENCE),
    ZQ_option_row<&ZQ_Wid_Text_Base::m_size>("size"),
    ZQ_option_row<&ZQ_Wid_Text_Base::m_horz>("horz"),
    ZQ_option_row<&ZQ_Wid_Text_Base::m_bold>("bold"),
    ZQ_parent_row(ZQ_Wid::options),
};

ZQ_Wid_Text_Base::ZQ_Wid_Text_Base() { ZQ_copy_text(text, "test string"); }

void ZQ_Wid_Text_Base::draw(ZQ_Pic_Base<ZQ_Pix_A32>& target, int32_t x, int32_t y, const ZQ_Rect& rect) {
    // The mutex must be recursive: the rasteriser's update(), called from here, locks it again.
    std::lock_guard hold(settingsLock_);
    // The handlers for -w and -h store the number without setting dirty_, so a resize is noticed
    // by comparing with the picture.
    if (dirty_ || picture.width != width || picture.height != height) update();
    picture.blend(target, x, y, rect);
}

namespace {

// Program code may hand a text through %o as well; a console only a text word.
bool textGiven(const ZQ_value& value) {
    // Null text is refused here, which m_font relies on when it passes the name to strcmp.
    return (value.kind == ZQ_KIND_TEXT || value.kind == ZQ_KIND_OBJECT) && value.asText();
}

}  // namespace

ZQ_value ZQ_Wid_Text_Base::m_text(ZQ_Wid_Text_Base* self, ZQ_value value) {
    std::lock_guard hold(self->settingsLock_);
    if (textGiven(value) && ZQ_copy_text(self->text, value.asText())) self->dirty_ = true;
    return ZQ_value::ofText(self->text.get());
}

ZQ_value ZQ_Wid_Text_Base::m_color(ZQ_Wid_Text_Base* self, ZQ_value value) {
    std::lock_guard hold(self->settingsLock_);
    // A hexadecimal literal arrives as an object handle: its raw 32 bits are the colour.
    if (value.given()) {
        // Red is the lowest byte, so 0x00FF8000 gives red 0, green 128, blue 255.
        self->color = static_cast<uint32_t>(value.asInt());
        self->dirty_ = true;
    }
    return ZQ_value::ofInt(static_cast<int32_t>(self->color));
}

ZQ_value ZQ_Wid_Text_Base::m_font(ZQ_Wid_Text_Base* self, ZQ_value value) {
    std::lock_guard hold(self->settingsLock_);
    if (textGiven(value)) {
        const char* name = value.asText();
        // Naming the same font again skips both the lookup and a new rendering.
        const bool same = self->font_name && std::strcmp(self->font_name.get(), name) == 0;
        if (!same && ZQ_copy_text(self->font_name, name)) {
            self->make_font();
            self->dirty_ = true;
        }
    }
    return ZQ_value::ofText(self->font_name.get());
}

ZQ_value ZQ_Wid_Text_Base::m_size(ZQ_Wid_Text_Base* self, ZQ_value value) {
    std::lock_guard hold(self->settingsLock_);
    int32_t number;
    if (ZQ_number_value(value, number) && number != self->size) {
        self->size = number;
        // The FreeType make_font() does nothing until there is a name and a non-zero size, so
        // -font and -size may come in either order.
        self->make_font();
        self->dirty_ = true;
    }
    return ZQ_value::ofInt(self->size);
}

ZQ_value ZQ_Wid_Text_Base::m_horz(ZQ_Wid_Text_Base* self, ZQ_value value) {
    std::lock_guard hold(self->settingsLock_);
    int32_t number;
    if (ZQ_number_value(value, number)) {
        self->horz = number;
        self->dirty_ = true;
    }
    return ZQ_value::ofInt(self->horz);
}

ZQ_value ZQ_Wid_Text_Base::m_bold(ZQ_Wid_Text_Base* self, ZQ_value value) {
    std::lock_guard hold(self->settingsLock_);
    // Both sides are compared as truth values, so going from 1 to 2 changes nothing.
    if (value.given() && (value.asInt() != 0) != self->bold) {
        self->bold = value.asInt() != 0;
        self->make_font();
        self->dirty_ = true;
    }
    return ZQ_value::ofInt(self->bold ? 1 : 0);
}
