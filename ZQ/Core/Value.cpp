/*
 * Packs integers, floats and pointers into one tagged word and reads them back; a float travels as
 * its bit pattern.
 */
#include "ZQ/Core/Value.h"

#include <bit>
#include <cmath>

const ZQ_value ZQ_EMPTY(0, ZQ_KIND_EMPTY, -1);

void ZQ_value::changed(void*) {}

// Going through uint32_t keeps a negative int from sign-extending into a 64-bit payload: -1 is
// stored as 0xFFFFFFFF.
ZQ_value ZQ_value::ofInt(int32_t v) { return ZQ_value(static_cast<uint32_t>(v), ZQ_KIND_INT); }

ZQ_value ZQ_value::ofFloat(float v) { return ZQ_value(std::bit_cast<uint32_t>(v), ZQ_KIND_FLOAT); }

ZQ_value ZQ_value::ofText(const char* text) {
    return ZQ_value(reinterpret_cast<std::uintptr_t>(text), ZQ_KIND_TEXT);
}

ZQ_value ZQ_value::ofObject(const void* object) {
    return ZQ_value(reinterpret_cast<std::uintptr_t>(object), ZQ_KIND_OBJECT);
}

float ZQ_value::asFloat() const { return std::bit_cast<float>(static_cast<uint32_t>(payload)); }

bool ZQ_value::truncatedInt(int32_t& out) const {
    if (kind == ZQ_KIND_INT) {
        out = asInt();
        return true;
    }
    if (kind != ZQ_KIND_FLOAT) return false;
    // Truncates before the range test, so -2.7 gives -2. The upper bound is 2^31 with a strict
    // comparison because a float cannot hold 2147483647.
    const float f = std::trunc(asFloat());
    // Out-of-range and NaN floats have no integer to give.
    if (!(f >= -2147483648.0f && f < 2147483648.0f)) return false;
    out = static_cast<int32_t>(f);
    return true;
}
