/*
 * Implements what widgets share: geometry, attachment to a window, repainting and the common
 * options. Position and size are only stored, while -vis and -enabled also redraw. Attachment goes
 * through the window's attach and detach, and the destructor detaches too. The two conversion
 * helpers also serve the handlers of derived widgets.
 */
#include "ZQ/Wid/Wid.h"

#include <algorithm>
#include <cstring>
#include <new>

const ZQ_Option ZQ_Wid::options[] = {
    ZQ_no_creator_row(),
    ZQ_option_row<&ZQ_Wid::m_l>("l"),
    ZQ_option_row<&ZQ_Wid::m_t>("t"),
    ZQ_option_row<&ZQ_Wid::m_w>("w"),
    ZQ_option_row<&ZQ_Wid::m_h>("h"),
    ZQ_option_row<&ZQ_Wid::m_win>("win"),
    ZQ_option_row<&ZQ_Wid::m_vis>("vis"),
    ZQ_option_row<&ZQ_Wid::m_enabled>("enabled"),
    ZQ_option_row<&ZQ_Wid::m_delete>("delete"),
    ZQ_parent_row(ZQ_Object::options),
};

bool ZQ_copy_text(std::unique_ptr<char[]>& copy, const char* text) {
    if (!text) return false;
    const std::size_t n = std::strlen(text);
    // The new copy is complete before the old one is released, so a failed allocation keeps the
    // old text, and `text` may even point into `copy`.
    std::unique_ptr<char[]> made(new (std::nothrow) char[n + 1]);
    if (!made) return false;
    std::memcpy(made.get(), text, n + 1);
    copy = std::move(made);
    return true;
}

bool ZQ_number_value(const ZQ_value& value, int32_t& out) {
    if (!value.given()) return false;
    // For example, -3.7 gives -3.
    if (value.kind == ZQ_KIND_FLOAT) return value.truncatedInt(out);
    out = value.asInt();
    return true;
}

ZQ_Wid::~ZQ_Wid() {
    // The derived parts are already destroyed here, so a virtual call made during detach reaches
    // only ZQ_Wid's own versions.
    if (window) window->detach(this);
}

ZQ_Rect ZQ_Wid::rect() const {
    auto limited = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    // Adding in 64 bits avoids signed overflow: left 2147483647 with width 10 ends at 2147483647.
    return {left, top, limited(int64_t(left) + width), limited(int64_t(top) + height)};
}

void ZQ_Wid::draw(ZQ_Pic_Base<ZQ_Pix_A32>&, int32_t, int32_t, const ZQ_Rect&) {}

void ZQ_Wid::redraw() {
    // Rendering comes first so that the repaint finds the new appearance; it is called even while
    // detached.
    update();
    if (window) window->repaint(rect());
}

void ZQ_Wid::press(int32_t, int32_t) {}

void ZQ_Wid::drag(int32_t, int32_t) {}

bool ZQ_Wid::hit(int32_t, int32_t) { return true; }

namespace {

ZQ_value setNumber(int32_t& field, const ZQ_value& value) {
    int32_t number;
    // A missing value or an unusable float leaves the field alone, and the call acts as a query.
    if (ZQ_number_value(value, number)) field = number;
    return ZQ_value::ofInt(field);
}

}  // namespace

ZQ_value ZQ_Wid::m_l(ZQ_Wid* self, ZQ_value value) { return setNumber(self->left, value); }

ZQ_value ZQ_Wid::m_t(ZQ_Wid* self, ZQ_value value) { return setNumber(self->top, value); }

ZQ_value ZQ_Wid::m_w(ZQ_Wid* self, ZQ_value value) { return setNumber(self->width, value); }

ZQ_value ZQ_Wid::m_h(ZQ_Wid* self, ZQ_value value) { return setNumber(self->height, value); }

ZQ_value ZQ_Wid::m_win(ZQ_Wid* self, ZQ_value value) {
    if (value.given()) {
        // Other kinds carry a 32-bit handle, widened without sign: 0x80000000 does not become
        // 0xFFFFFFFF80000000.
        void* target = value.kind == ZQ_KIND_OBJECT
                           ? value.asObject()
                           : reinterpret_cast<void*>(uintptr_t(uint32_t(value.payload)));
        // A handle that names no live window is refused; the widget stays where it was.
        if (!target) {
            if (self->window) self->window->detach(self);
        } else if (ZQ_Win::isLive(target)) {
            static_cast<ZQ_Win*>(target)->attach(self);
        }
    }
    // After a refused handle this is still the previous window, which tells the caller that
    // nothing moved.
    return ZQ_value::ofObject(self->window);
}

ZQ_value ZQ_Wid::m_vis(ZQ_Wid* self, ZQ_value value) {
    if (value.given()) {
        self->visible = value.asInt();
        // The call is virtual: an attached knob whose frame lies in its strip also runs its `com`
        // routine here.
        self->redraw();
    }
    return ZQ_value::ofInt(self->visible);
}

ZQ_value ZQ_Wid::m_enabled(ZQ_Wid* self, ZQ_value value) {
    if (value.given()) {
        self->enabled = value.asInt();
        self->redraw();
    }
    return ZQ_value::ofInt(self->enabled);
}

ZQ_value ZQ_Wid::m_delete(ZQ_Wid* self, ZQ_value) {
    // The widget must come from new, and `self` is invalid afterwards, so the answer is empty
    // rather than a field.
    delete self;
    return ZQ_EMPTY;
}
