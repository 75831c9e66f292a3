#include "ZQ/Wid/Pic.h"

const ZQ_Option ZQ_Wid_Pic::options[] = {
    ZQ_creator_row<ZQ_Wid_Pic>(),
    ZQ_option_row<&ZQ_Wid_Pic::m_res>("res", ZQ_TEXT_REFERENCE),
    ZQ_parent_row(ZQ_Wid::options),
};

void ZQ_Wid_Pic::draw(ZQ_Pic_Base<ZQ_Pix_A32>& target, int32_t x, int32_t y, const ZQ_Rect& rect) {
    picture.blend(target, x, y, rect);
}

ZQ_value ZQ_Wid_Pic::m_res(ZQ_Wid_Pic* self, ZQ_value value) {
    // Program code may hand the name through %o as well.
    if ((value.kind == ZQ_KIND_TEXT || value.kind == ZQ_KIND_OBJECT) &&
        ZQ_copy_text(self->res, value.asText())) {
        // A failed lookup or a wrong header has been reported; the picture stays as it was.
        self->picture.map(ZQ_resource(self->res.get()));
        if (self->width == 0) self->width = self->picture.width;
        if (self->height == 0) self->height = self->picture.height;
    }
    return ZQ_value::ofText(self->res.get());
}
