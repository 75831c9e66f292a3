// The segmented level meter: a map picture numbers the segments of one or more meters, and the
// meter paints those of its line up to the level in the lit colours, the one the level only partly
// reaches in a mixture, and the rest in the unlit colour. Only the segments between the old and the
// new level are painted again, each within its bounding box.
#pragma once

#include "ZQ/Core/Reference.h"
#include "ZQ/Wid/PalLine.h"
#include "ZQ/Wid/Pic.h"

class ZQ_API ZQ_Wid_Pal : public ZQ_Wid_Pic {
public:
    ZQ_Pic<ZQ_Pix_A32> map;  // mapped onto the map resource; `picture` is what is shown
    // Not owned; cleared when a console deletes the line.
    ZQ_Ref<ZQ_Wid_Pal_Line> line;

    // Shows the level `v`; unless `quiet`, repaints an attached meter afterwards. The first call for a
    // line finds its segments' boxes and turns the whole meter off first.
    void level(float v, bool quiet);

    static ZQ_value m_res(ZQ_Wid_Pal* self, ZQ_value value);
    static ZQ_value m_mn(ZQ_Wid_Pal* self, ZQ_value value);
    static ZQ_value m_rl(ZQ_Wid_Pal* self, ZQ_value value);
    static ZQ_value m_mx(ZQ_Wid_Pal* self, ZQ_value value);
    static ZQ_value m_bg(ZQ_Wid_Pal* self, ZQ_value value);
    static ZQ_value m_fg(ZQ_Wid_Pal* self, ZQ_value value);
    static ZQ_value m_rg(ZQ_Wid_Pal* self, ZQ_value value);
    static ZQ_value m_cg(ZQ_Wid_Pal* self, ZQ_value value);
    static ZQ_value m_ch(ZQ_Wid_Pal* self, ZQ_value value);
    static ZQ_value m_ln(ZQ_Wid_Pal* self, ZQ_value value);
    static ZQ_value m_level(ZQ_Wid_Pal* self, ZQ_value value);

    static const ZQ_Option options[];

private:
    void prepare(ZQ_Wid_Pal_Line& l) const;
    void paintSegment(const ZQ_Wid_Pal_Line& l, int32_t k, bool upward, bool partial, float fraction);
};
