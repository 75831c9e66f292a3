/*
 * A two-state button that shows frame 0 or 1 of its strip. Without a variable, a press flips the
 * state and runs the command; with one, it only sends the proposed value, and the state waits for
 * the val option.
 */
#include "ZQ/Wid/Butt.h"

#include <typeinfo>

const ZQ_Option ZQ_Wid_Butt::options[] = {
    ZQ_creator_row<ZQ_Wid_Butt>(),
    ZQ_option_row<&ZQ_Wid_Strip::m_res>("res", ZQ_TEXT_REFERENCE),
    ZQ_option_row<&ZQ_Wid_Strip::m_com>("com", ZQ_CODE_REFERENCE),
    ZQ_option_row<&ZQ_Wid_Strip::m_var>("var", ZQ_CODE_REFERENCE),
    ZQ_option_row<&ZQ_Wid_Butt::m_val>("val"),
    ZQ_option_row<&ZQ_Wid_Strip::m_dat>("dat", ZQ_CODE_REFERENCE),
    ZQ_parent_row(ZQ_Wid::options),
};

bool ZQ_Wid_Butt::setState(bool on, bool notify) {
    if (notify && on != state) {
        // Stored before the command runs, so a command that sets the same value again finds no
        // change and the calls end there.
        state = on;
        redraw();
        if (com) com(dat);
    }
    return state;
}

void ZQ_Wid_Butt::draw(ZQ_Pic_Base<ZQ_Pix_A32>& target, int32_t x, int32_t y, const ZQ_Rect& rect) {
    strip.draw_frame(state ? 1 : 0, target, x, y, rect);
}

void ZQ_Wid_Butt::redraw() {
    // Kept in step with the state because hit tests against this frame.
    shown_frame = state ? 1 : 0;
    ZQ_Wid::redraw();
}

void ZQ_Wid_Butt::press(int32_t, int32_t) {
    if (!var) {
        setState(!state, true);
        return;
    }
    // The value route: propose the opposite and let the owner decide with -val.
    var->payload = state ? 0 : 1;
    // Value and kind must both be in place before changed passes them on.
    var->kind = ZQ_KIND_INT;
    var->changed(dat);
}

bool ZQ_Wid_Butt::hit(int32_t x, int32_t y) { return claims(shown_frame, x, y); }

// Compares the exact class, so an object of a derived class answers false.
bool ZQ_Wid_Butt::isControl() const { return typeid(*this) == typeid(ZQ_Wid_Butt); }

ZQ_value ZQ_Wid_Butt::m_val(ZQ_Wid_Butt* self, ZQ_value value) {
    if (value.kind == ZQ_KIND_INT) self->setState(value.asInt() != 0, true);
    if (value.kind == ZQ_KIND_FLOAT) self->setState(value.asFloat() != 0.0f, true);
    return ZQ_value::ofFloat(self->state ? 1.0f : 0.0f);
}
