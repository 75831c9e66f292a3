#include "ZQ/Wid/Butt.h"

const ZQ_Option ZQ_Wid_Butt::options[] = {
    ZQ_creator_row<ZQ_Wid_Butt>(),
    ZQ_option_row<&ZQ_Wid_Butt::m_res>("res", ZQ_TEXT_REFERENCE),
    ZQ_option_row<&ZQ_Wid_Butt::m_com>("com", ZQ_CODE_REFERENCE),
    ZQ_option_row<&ZQ_Wid_Butt::m_var>("var", ZQ_CODE_REFERENCE),
    ZQ_option_row<&ZQ_Wid_Butt::m_val>("val"),
    ZQ_option_row<&ZQ_Wid_Butt::m_dat>("dat", ZQ_CODE_REFERENCE),
    ZQ_parent_row(ZQ_Wid::options),
};

bool ZQ_strip_claims(const ZQ_Vid& strip, int64_t frame, int32_t x, int32_t y) {
    // The widget may be larger than its strip; pixels beyond a frame belong to nobody.
    if (frame < 0 || frame >= strip.frame_count || !strip.tiles) return false;
    if (x < 0 || y < 0 || x >= strip.width || y >= strip.height) return false;
    return strip.frame_pixel(static_cast<uint32_t>(frame), x, y).a >= 128;
}

void ZQ_map_strip(ZQ_Vid& strip, std::unique_ptr<char[]>& res, const char* name) {
    // A failed lookup or a wrong header has been reported; the strip stays as it was.
    if (ZQ_copy_text(res, name)) strip.map(ZQ_resource(res.get()));
}

bool ZQ_Wid_Butt::setState(bool on, bool notify) {
    if (notify && on != state) {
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
    var->kind = ZQ_KIND_INT;
    var->changed(dat);
}

bool ZQ_Wid_Butt::hit(int32_t x, int32_t y) { return ZQ_strip_claims(strip, shown_frame, x, y); }

ZQ_value ZQ_Wid_Butt::m_res(ZQ_Wid_Butt* self, ZQ_value value) {
    if (value.kind == ZQ_KIND_TEXT || value.kind == ZQ_KIND_OBJECT)
        ZQ_map_strip(self->strip, self->res, value.asText());
    return ZQ_value::ofText(self->res.get());
}

ZQ_value ZQ_Wid_Butt::m_com(ZQ_Wid_Butt* self, ZQ_value value) {
    if (value.given()) self->com = reinterpret_cast<ZQ_Routine>(value.payload);
    return ZQ_value(reinterpret_cast<std::uintptr_t>(self->com), ZQ_KIND_OBJECT);
}

ZQ_value ZQ_Wid_Butt::m_var(ZQ_Wid_Butt* self, ZQ_value value) {
    if (value.given()) self->var = static_cast<ZQ_value*>(value.asObject());
    return ZQ_value::ofObject(self->var);
}

ZQ_value ZQ_Wid_Butt::m_val(ZQ_Wid_Butt* self, ZQ_value value) {
    if (value.kind == ZQ_KIND_INT) self->setState(value.asInt() != 0, true);
    if (value.kind == ZQ_KIND_FLOAT) self->setState(value.asFloat() != 0.0f, true);
    return ZQ_value::ofFloat(self->state ? 1.0f : 0.0f);
}

ZQ_value ZQ_Wid_Butt::m_dat(ZQ_Wid_Butt* self, ZQ_value value) {
    if (value.given()) self->dat = value.asObject();
    return ZQ_value::ofObject(self->dat);
}
