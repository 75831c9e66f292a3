#include "ZQ/Wid/Pal.h"

#include <algorithm>
#include <cstring>

const ZQ_Option ZQ_Wid_Pal::options[] = {
    ZQ_creator_row<ZQ_Wid_Pal>(),
    ZQ_option_row<&ZQ_Wid_Pal::m_res>("res", ZQ_TEXT_REFERENCE),
    ZQ_option_row<&ZQ_Wid_Pal::m_mn>("mn"),
    ZQ_option_row<&ZQ_Wid_Pal::m_rl>("rl"),
    ZQ_option_row<&ZQ_Wid_Pal::m_mx>("mx"),
    ZQ_option_row<&ZQ_Wid_Pal::m_bg>("bg"),
    ZQ_option_row<&ZQ_Wid_Pal::m_fg>("fg"),
    ZQ_option_row<&ZQ_Wid_Pal::m_rg>("rg"),
    ZQ_option_row<&ZQ_Wid_Pal::m_cg>("cg"),
    ZQ_option_row<&ZQ_Wid_Pal::m_ch>("ch"),
    ZQ_option_row<&ZQ_Wid_Pal::m_ln>("ln", ZQ_Wid_Pal_Line::options),
    ZQ_option_row<&ZQ_Wid_Pal::m_level>("level"),
    ZQ_parent_row(ZQ_Wid::options),
};

namespace {

constexpr char kChannelLetters[] = "bgr";

// The segment byte of a line: its `ch`, which only the letters b, g and r set, held to those three.
int32_t channelOf(const ZQ_Wid_Pal_Line& l) { return std::clamp(l.ch, 0, 2); }

uint32_t byteOf(uint32_t word, int32_t ch) { return (word >> (8 * ch)) & 0xFFu; }

// A map pixel as the key sees it: without its segment byte and its alpha.
uint32_t keyOf(uint32_t word, int32_t ch) { return word & ~(0xFFu << (8 * ch)) & 0x00FFFFFFu; }

// The segment of a level's position, truncated toward zero. Only segments 0 ... 255 have pixels, so
// positions beyond them (and a NaN) stand at -1 or 256: the segments painted stay the same, and the
// loop between two levels stays short and defined whatever the level.
int32_t segmentAt(float position) {
    if (!(position > -1.0f)) return -1;
    if (position >= 256.0f) return 256;
    return static_cast<int32_t>(position);
}

// An int or a float option value as a float, as the knob takes its values; false for other kinds.
bool floatOf(const ZQ_value& value, float& out) {
    if (value.kind == ZQ_KIND_INT) out = static_cast<float>(value.asInt());
    if (value.kind == ZQ_KIND_FLOAT) out = value.asFloat();
    return value.kind == ZQ_KIND_INT || value.kind == ZQ_KIND_FLOAT;
}

ZQ_value setColour(ZQ_Wid_Pal* self, uint32_t ZQ_Wid_Pal_Line::*field, const ZQ_value& value) {
    ZQ_Wid_Pal_Line* l = self->line;
    if (!l) return ZQ_EMPTY;
    // A hexadecimal literal arrives as an object handle: its raw 32 bits are the colour.
    if (value.given()) l->*field = static_cast<uint32_t>(value.asInt());
    return ZQ_value::ofInt(static_cast<int32_t>(l->*field));
}

ZQ_value setBound(ZQ_Wid_Pal* self, int32_t ZQ_Wid_Pal_Line::*field, const ZQ_value& value) {
    ZQ_Wid_Pal_Line* l = self->line;
    if (!l) return ZQ_EMPTY;
    int32_t number;
    if (ZQ_number_value(value, number)) l->*field = number;
    return ZQ_value::ofInt(l->*field);
}

}  // namespace

void ZQ_Wid_Pal::prepare(ZQ_Wid_Pal_Line& l) const {
    const int32_t ch = channelOf(l);
    for (int32_t y = map.height - 1; y >= 0; --y) {
        const ZQ_Pix_A32* row = map.row(y);
        for (int32_t x = 0; x < map.width; ++x) {
            const uint32_t p = row[x].word();
            const auto k = static_cast<int32_t>(byteOf(p, ch));
            if (k < l.mn || k > l.mx || keyOf(p, ch) != l.cg) continue;
            ZQ_Wid_Pal_Line::Box& box = l.boxes[k];
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        }
    }
}

void ZQ_Wid_Pal::paintSegment(const ZQ_Wid_Pal_Line& l, int32_t k, bool upward, bool partial,
                              float fraction) {
    if (k < 0 || k >= ZQ_Wid_Pal_Line::kSegments || k < l.mn || k > l.mx) return;
    // In 64 bits, so that no range of segment numbers overflows; a range of one segment has no
    // fraction of it, and its segment is lit in the colour below the threshold.
    const int64_t span = int64_t(l.mx) - l.mn;
    const float q = span != 0 ? static_cast<float>(int64_t(k) - l.mn) / static_cast<float>(span) : 0.0f;
    const uint32_t lit = span != 0 && q >= l.rl ? l.rg : l.fg;
    ZQ_Pix_A32 colour = ZQ_Pix_A32::fromWord(upward ? lit : l.bg);
    if (partial) {
        const ZQ_Pix_A32 off = ZQ_Pix_A32::fromWord(l.bg), on = ZQ_Pix_A32::fromWord(lit);
        // A level below the first segment leaves a fraction outside 0 ... 1, whose mixture is kept
        // within a byte.
        auto mix = [fraction](uint8_t a, uint8_t b) {
            const auto v = static_cast<int32_t>((1.0f - fraction) * a + fraction * b);
            return static_cast<uint8_t>(std::clamp(v, 0, 255));
        };
        colour = {mix(off.b, on.b), mix(off.g, on.g), mix(off.r, on.r), mix(off.a, on.a)};
    }

    // A line prepared on another map may name pixels beyond this one: only this map's are painted.
    const ZQ_Wid_Pal_Line::Box& box = l.boxes[k];
    const int32_t ch = channelOf(l);
    const int32_t x1 = std::min({box.x1, map.width - 1, picture.width - 1});
    const int32_t y1 = std::min({box.y1, map.height - 1, picture.height - 1});
    for (int32_t y = std::max(box.y0, 0); y <= y1; ++y) {
        const ZQ_Pix_A32* source = map.row(y);
        ZQ_Pix_A32* target = picture.row(y);
        for (int32_t x = std::max(box.x0, 0); x <= x1; ++x) {
            const uint32_t p = source[x].word();
            if (static_cast<int32_t>(byteOf(p, ch)) != k || keyOf(p, ch) != l.cg) continue;
            // The map's alpha shapes the segment, so its anti-aliased edges stay.
            ZQ_Pix_A32 painted = colour;
            painted.a = static_cast<uint8_t>(colour.a * source[x].a / 255);
            target[x] = painted;
        }
    }
}

void ZQ_Wid_Pal::level(float v, bool quiet) {
    ZQ_Wid_Pal_Line* l = line;
    if (!l) return;
    if (!l->prepared) {
        prepare(*l);
        l->prepared = true;
        // From full to nothing: every segment of the meter is painted off.
        l->level = 1.0f;
        level(0.0f, false);
    }

    const auto n = static_cast<float>(int64_t(l->mx) - l->mn + 1);
    const auto mn = static_cast<float>(l->mn);
    const int32_t from = segmentAt(n * l->level + mn);
    const float t = n * v + mn;
    const int32_t to = segmentAt(t);
    const bool upward = to > from;
    l->level = v;
    const float fraction = t - static_cast<float>(to);
    for (int32_t k = from;; k += upward ? 1 : -1) {
        paintSegment(*l, k, upward, k == to, fraction);
        if (k == to) break;
    }
    if (!quiet && window) redraw();
}

ZQ_value ZQ_Wid_Pal::m_res(ZQ_Wid_Pal* self, ZQ_value value) {
    if ((value.kind == ZQ_KIND_TEXT || value.kind == ZQ_KIND_OBJECT) &&
        ZQ_copy_text(self->res, value.asText())) {
        // A failed lookup or a wrong header has been reported; the map stays as it was, and the
        // picture is made again from it.
        self->map.map(ZQ_resource(self->res.get()));
        ZQ_Pic<ZQ_Pix_A32>& shown = self->picture;
        if (shown.width != self->map.width || shown.height != self->map.height)
            shown.create(self->map.width, self->map.height);
        if (shown.pixels && shown.width == self->map.width && shown.height == self->map.height)
            std::memcpy(static_cast<void*>(shown.pixels), self->map.pixels,
                        sizeof(ZQ_Pix_A32) * std::size_t(shown.width) * std::size_t(shown.height));
    }
    return ZQ_value::ofText(self->res.get());
}

ZQ_value ZQ_Wid_Pal::m_mn(ZQ_Wid_Pal* self, ZQ_value value) {
    return setBound(self, &ZQ_Wid_Pal_Line::mn, value);
}

ZQ_value ZQ_Wid_Pal::m_mx(ZQ_Wid_Pal* self, ZQ_value value) {
    return setBound(self, &ZQ_Wid_Pal_Line::mx, value);
}

ZQ_value ZQ_Wid_Pal::m_rl(ZQ_Wid_Pal* self, ZQ_value value) {
    ZQ_Wid_Pal_Line* l = self->line;
    if (!l) return ZQ_EMPTY;
    floatOf(value, l->rl);
    return ZQ_value::ofFloat(l->rl);
}

ZQ_value ZQ_Wid_Pal::m_bg(ZQ_Wid_Pal* self, ZQ_value value) {
    return setColour(self, &ZQ_Wid_Pal_Line::bg, value);
}

ZQ_value ZQ_Wid_Pal::m_fg(ZQ_Wid_Pal* self, ZQ_value value) {
    return setColour(self, &ZQ_Wid_Pal_Line::fg, value);
}

ZQ_value ZQ_Wid_Pal::m_rg(ZQ_Wid_Pal* self, ZQ_value value) {
    return setColour(self, &ZQ_Wid_Pal_Line::rg, value);
}

ZQ_value ZQ_Wid_Pal::m_cg(ZQ_Wid_Pal* self, ZQ_value value) {
    return setColour(self, &ZQ_Wid_Pal_Line::cg, value);
}

ZQ_value ZQ_Wid_Pal::m_ch(ZQ_Wid_Pal* self, ZQ_value value) {
    ZQ_Wid_Pal_Line* l = self->line;
    if (!l) return ZQ_EMPTY;
    if (value.kind == ZQ_KIND_TEXT && value.asText()) {
        const char* found = std::strchr(kChannelLetters, value.asText()[0]);
        if (found && *found) l->ch = static_cast<int32_t>(found - kChannelLetters);
        // The key never holds the segment byte or alpha, whatever it was given before.
        l->cg = keyOf(l->cg, channelOf(*l));
    }
    static const char* const kLetters[] = {"b", "g", "r"};
    return ZQ_value::ofText(kLetters[channelOf(*l)]);
}

ZQ_value ZQ_Wid_Pal::m_ln(ZQ_Wid_Pal* self, ZQ_value value) {
    if (value.kind == ZQ_KIND_OBJECT)
        self->line = static_cast<ZQ_Wid_Pal_Line*>(static_cast<ZQ_Object*>(value.asObject()));
    return ZQ_value::ofObject(static_cast<ZQ_Wid_Pal_Line*>(self->line));
}

ZQ_value ZQ_Wid_Pal::m_level(ZQ_Wid_Pal* self, ZQ_value value) {
    if (float v; floatOf(value, v)) self->level(v, false);
    return ZQ_EMPTY;
}
