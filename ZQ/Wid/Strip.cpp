#include "ZQ/Wid/Strip.h"

bool ZQ_Wid_Strip::claims(int64_t frame, int32_t x, int32_t y) const {
    // The widget may be larger than its strip; pixels beyond a frame belong to nobody.
    if (frame < 0 || frame >= strip.frame_count || !strip.tiles) return false;
    if (x < 0 || y < 0 || x >= strip.width || y >= strip.height) return false;
    return strip.frame_pixel(static_cast<uint32_t>(frame), x, y).a >= 128;
}

ZQ_value ZQ_Wid_Strip::m_res(ZQ_Wid_Strip* self, ZQ_value value) {
    // A failed lookup or a wrong header has been reported; the strip stays as it was.
    if ((value.kind == ZQ_KIND_TEXT || value.kind == ZQ_KIND_OBJECT) &&
        ZQ_copy_text(self->res, value.asText()))
        self->strip.map(ZQ_resource(self->res.get()));
    return ZQ_value::ofText(self->res.get());
}

ZQ_value ZQ_Wid_Strip::m_com(ZQ_Wid_Strip* self, ZQ_value value) {
    if (value.given()) self->com = reinterpret_cast<ZQ_Routine>(value.payload);
    return ZQ_value(reinterpret_cast<std::uintptr_t>(self->com), ZQ_KIND_OBJECT);
}

ZQ_value ZQ_Wid_Strip::m_var(ZQ_Wid_Strip* self, ZQ_value value) {
    if (value.given()) self->var = static_cast<ZQ_value*>(value.asObject());
    return ZQ_value::ofObject(self->var);
}

ZQ_value ZQ_Wid_Strip::m_dat(ZQ_Wid_Strip* self, ZQ_value value) {
    if (value.given()) self->dat = value.asObject();
    return ZQ_value::ofObject(self->dat);
}
