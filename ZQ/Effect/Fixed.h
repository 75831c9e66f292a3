// Turning option values into the fixed-point fields of the library effects, refusing the ones that
// would make an effect misbehave, and the 32-bit wrapping and saturating steps their sample loops share.
#pragma once

#include <cmath>
#include <cstdint>

#include "ZQ/Core/Option.h"
#include "ZQ/Core/Value.h"

// Turns the value down: the option keeps what it had, and the command fails with a console line that
// gives `rule`, a fixed text.
inline void ZQ_refuse_value(const char* rule) { ZQ_refuse_option(ZQ_ERROR_COMMAND_NOT_PARAM, rule); }

// The number that sets an option: an int, or a float that is a finite number. A value of another kind,
// NaN or an infinity refuses the option with a console line and leaves the field as it was; a query
// answers false too.
inline bool ZQ_option_number(const ZQ_value& value, double& number) {
    if (!value.given()) return false;
    if (value.kind == ZQ_KIND_INT) {
        number = value.asInt();
        return true;
    }
    if (value.kind == ZQ_KIND_FLOAT && std::isfinite(value.asFloat())) {
        number = value.asFloat();
        return true;
    }
    ZQ_refuse_value("takes a finite number");
    return false;
}

// The same for options that hold a 32-bit integer: an int, or a float truncated toward zero.
inline bool ZQ_option_int(const ZQ_value& value, int32_t& number) {
    if (!value.given()) return false;
    if (value.truncatedInt(number)) return true;
    ZQ_refuse_value("takes a number within the 32-bit range");
    return false;
}

// The whole number that `value` gives (a float truncated toward zero) when it lies in
// `lowest` .. `highest`; otherwise the value is refused with `rule` and false returned.
inline bool ZQ_whole_number_in(const ZQ_value& value, int32_t lowest, int32_t highest, const char* rule,
                               int32_t& number) {
    int32_t given;
    if (value.truncatedInt(given) && given >= lowest && given <= highest) {
        number = given;
        return true;
    }
    ZQ_refuse_value(rule);
    return false;
}

// True when `v` lies within lowest .. highest; otherwise refuses the option with `reason`, a fixed
// text.
inline bool ZQ_option_within(double v, double lowest, double highest, const char* reason) {
    if (v >= lowest && v <= highest) return true;
    ZQ_refuse_value(reason);
    return false;
}

// Truncated toward zero and held within the 32-bit range: converting a double outside it would be
// undefined. NaN gives 0.
inline int32_t ZQ_truncate_saturated(double v) {
    if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
    if (!(v < 2147483648.0)) return INT32_MAX;
    return static_cast<int32_t>(v);
}

// Sums and differences that wrap in 32 bits, computed on unsigned words so that overflow is defined.
inline int32_t ZQ_wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t ZQ_wrap_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Bits 31 .. 62 of the signed 64-bit product: a times a factor with 31 fraction bits.
inline int32_t ZQ_mul_shift31(int32_t a, int32_t b) {
    return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 31);
}

// Held within -2^31 .. 2^31 - 1 by two compare-and-selects.
inline int32_t ZQ_saturate(int64_t v) {
    v = v < INT32_MIN ? INT32_MIN : v;
    v = v > INT32_MAX ? INT32_MAX : v;
    return static_cast<int32_t>(v);
}
