#include "ZQ/Wid/Knob.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

const ZQ_Option ZQ_Wid_Knob::options[] = {
    ZQ_creator_row<ZQ_Wid_Knob>(),
    ZQ_option_row<&ZQ_Wid_Strip::m_res>("res", ZQ_TEXT_REFERENCE),
    ZQ_option_row<&ZQ_Wid_Strip::m_com>("com", ZQ_CODE_REFERENCE),
    ZQ_option_row<&ZQ_Wid_Knob::m_val>("val"),
    ZQ_option_row<&ZQ_Wid_Strip::m_dat>("dat", ZQ_CODE_REFERENCE),
    ZQ_option_row<&ZQ_Wid_Knob::m_mn>("mn"),
    ZQ_option_row<&ZQ_Wid_Knob::m_mx>("mx"),
    ZQ_option_row<&ZQ_Wid_Strip::m_var>("var", ZQ_CODE_REFERENCE),
    ZQ_parent_row(ZQ_Wid::options),
};

namespace {

// An int or a float option value as a float; false for other kinds.
bool numberOf(const ZQ_value& value, float& out) {
    if (value.kind == ZQ_KIND_INT) out = static_cast<float>(value.asInt());
    if (value.kind == ZQ_KIND_FLOAT) out = value.asFloat();
    return value.kind == ZQ_KIND_INT || value.kind == ZQ_KIND_FLOAT;
}

}  // namespace

float ZQ_Wid_Knob::valueOf(int32_t position) const {
    // A strip of one frame has a single position; it shows min rather than dividing by zero.
    const double d = strip.frame_count > 1 ? double(strip.frame_count) - 1 : 1.0;
    return static_cast<float>(min + position / d * (double(max) - min));
}

int32_t ZQ_Wid_Knob::positionOf(float v) const {
    if (max == min) return 0;
    // In float, as the knob's own values are: a value taken from position p, or its "%f" text, lands on
    // p again, where double arithmetic puts many of them just below and truncates to p - 1.
    const float positions = static_cast<float>(int64_t(strip.frame_count) - 1);
    const float f = std::trunc(positions * (v - min) / (max - min));
    if (std::isnan(f)) return 0;
    return static_cast<int32_t>(std::clamp<double>(f, INT32_MIN, INT32_MAX));
}

float ZQ_Wid_Knob::moveTo(float v) {
    // Until a strip has been named there are no positions to move to.
    if (res) {
        frame = positionOf(v);
        redraw();
    }
    return valueOf(frame);
}

void ZQ_Wid_Knob::draw(ZQ_Pic_Base<ZQ_Pix_A32>& target, int32_t x, int32_t y, const ZQ_Rect& rect) {
    // Read once: the position may change while the knob is drawn.
    const int32_t shown = frame;
    if (shown >= 0) strip.draw_frame(static_cast<uint32_t>(shown), target, x, y, rect);
}

void ZQ_Wid_Knob::redraw() {
    if (!window || frame < 0 || static_cast<uint32_t>(frame) >= strip.frame_count) return;
    update();
    window->repaint(rect());
    if (com) com(dat);
}

void ZQ_Wid_Knob::press(int32_t x, int32_t y) {
    anchor_x = x;
    anchor_y = y;
    anchor_frame = frame;
}

void ZQ_Wid_Knob::drag(int32_t x, int32_t y) {
    if (strip.frame_count == 0) return;
    const int64_t last = std::min<int64_t>(strip.frame_count - 1, INT32_MAX);
    // Right and up each add a position per pixel; left and down take one away.
    int64_t f = int64_t(anchor_frame) + (int64_t(x) - anchor_x) - (int64_t(y) - anchor_y);
    if (f < 0 || f > last) {
        // Past an end the reference moves along, so turning back acts at once.
        f = std::clamp<int64_t>(f, 0, last);
        anchor_x = x;
        anchor_y = y;
        anchor_frame = static_cast<int32_t>(f);
    }
    frame = static_cast<int32_t>(f);
    if (!var) {
        redraw();
        return;
    }
    // The value route: the owner moves the knob with -val, which repaints.
    const ZQ_value proposed = ZQ_value::ofFloat(valueOf(frame));
    var->payload = proposed.payload;
    var->kind = ZQ_KIND_FLOAT;
    var->length = -1;
    var->changed(dat);
}

bool ZQ_Wid_Knob::hit(int32_t x, int32_t y) { return claims(frame, x, y); }

bool ZQ_Wid_Knob::isControl() const { return typeid(*this) == typeid(ZQ_Wid_Knob); }

ZQ_value ZQ_Wid_Knob::m_val(ZQ_Wid_Knob* self, ZQ_value value) {
    float v;
    if (numberOf(value, v)) return ZQ_value::ofFloat(self->moveTo(v));
    return ZQ_value::ofFloat(self->valueOf(self->frame));
}

// The range options keep the value shown, so the position moves instead.
ZQ_value ZQ_Wid_Knob::m_mn(ZQ_Wid_Knob* self, ZQ_value value) {
    float m;
    if (numberOf(value, m)) {
        const float kept = self->valueOf(self->frame);
        self->min = m;
        self->moveTo(kept);
    }
    return ZQ_value::ofFloat(self->min);
}

ZQ_value ZQ_Wid_Knob::m_mx(ZQ_Wid_Knob* self, ZQ_value value) {
    float m;
    if (numberOf(value, m)) {
        const float kept = self->valueOf(self->frame);
        self->max = m;
        self->moveTo(kept);
    }
    return ZQ_value::ofFloat(self->max);
}
