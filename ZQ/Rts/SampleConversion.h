// The per-sample rules of ZQ_Rts::copyBuffer. An integer sample travels left-justified: its sign bit
// moved to bit 31, so that every width meets the others by shifting. Its value as a number is that
// word divided by 2147483647.
#pragma once

#include <cstdint>

namespace zq_rts {

// Limits a value to [-1, 1] and sends a NaN to the bottom. Written in the operand order of the
// processor's min and max, which treat a NaN the same way.
inline double clip(double x) {
    x = 1.0 < x ? 1.0 : x;
    return -1.0 < x ? x : -1.0;
}

inline float clip(float x) {
    x = 1.0f < x ? 1.0f : x;
    return -1.0f < x ? x : -1.0f;
}

// The float nearest to v / 2147483647, without extended precision. That quotient is v * 2^-31 moved
// away from zero by less than one unit of v, and float rounding boundaries of words this wide are
// integers, so the nearest float is v rounded to 24 bits with ties away from zero (v itself when it
// has 24 bits or fewer). Scaling by 1 + 2^-32 breaks the ties that way and moves no other word across
// a boundary; double precision carries it with room to spare. Always within [-1, 1].
inline float floatFromLeftJustified(int32_t v) {
    constexpr double kScale = (1.0 + 0x1p-32) * 0x1p-31;
    return static_cast<float>(static_cast<double>(v) * kScale);
}

// The same float for words of at most 24 significant bits (from containers of 1 to 3 bytes): the
// word is a float as it stands, and the shift away from zero is far below half a step, so the
// nearest float is the word scaled by 2^-31, all in single precision.
inline float floatFromNarrowLeftJustified(int32_t v) { return static_cast<float>(v) * 0x1p-31f; }

// The double for a 64-bit float channel: the quotient in extended precision, rounded once, clipped.
inline double doubleFromLeftJustified(int32_t v) {
    return clip(static_cast<double>(static_cast<long double>(v) * (1.0L / 2147483647.0L)));
}

// A clipped value as a left-justified word: scaled by 2147483647 and truncated toward zero.
inline int32_t leftJustifiedFromClipped(double x) { return static_cast<int32_t>(x * 2147483647.0); }

}  // namespace zq_rts
