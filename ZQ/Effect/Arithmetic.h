// The four two-operand operations of the arithmetic effects, on signed 32-bit samples. Multiplying
// and dividing take their right-hand side in 8.24 fixed point (1.0 is 16777216). Results saturate
// through compare-and-select, which keeps branches out of the sample loops.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "ZQ/Effect/Fixed.h"

enum ZQ_operation : int32_t {
    ZQ_OPER_ADD,
    ZQ_OPER_SUB,
    ZQ_OPER_MUL,
    ZQ_OPER_DIV,
    ZQ_OPER_COUNT,
};

extern ZQ_API const char* const ZQ_operation_words[ZQ_OPER_COUNT];

// How the operations differ between a sample operand and a constant one.
struct ZQ_OperandRules {
    bool saturatedAdd;    // add saturates; otherwise it wraps
    bool zeroIsNegative;  // in div, a zero operand counts as negative when the result's sign is chosen
};
inline constexpr ZQ_OperandRules ZQ_TWO_SIGNALS{true, false};
inline constexpr ZQ_OperandRules ZQ_SIGNAL_AND_CONSTANT{false, true};

// |a| as an unsigned word: -2^31 gives 2^31.
inline uint32_t ZQ_magnitude(int32_t a) {
    const uint32_t u = static_cast<uint32_t>(a);
    return a < 0 ? 0u - u : u;
}

// floor((|a| + 1) * 2^24 / (|b| + 1)), signed by the operands and saturated; the +1 terms keep the
// divisor above zero, so 0 / 0 gives 1.0.
template <bool ZeroIsNegative>
inline int32_t ZQ_scaled_quotient(int32_t a, int32_t b) {
    const uint64_t m =
        ((static_cast<uint64_t>(ZQ_magnitude(a)) + 1) << 24) / (static_cast<uint64_t>(ZQ_magnitude(b)) + 1);
    const bool negative = ZeroIsNegative ? (a <= 0) != (b <= 0) : (a < 0) != (b < 0);
    // A positive result stops at 2^31 - 1, a negative one at -2^31.
    const uint64_t limit = 0x7FFFFFFFu + static_cast<uint64_t>(negative);
    const uint32_t held = static_cast<uint32_t>(m < limit ? m : limit);
    const uint32_t sign = 0u - static_cast<uint32_t>(negative);
    return static_cast<int32_t>((held ^ sign) - sign);
}

template <int32_t Operation, ZQ_OperandRules Rules>
inline int32_t ZQ_operate(int32_t a, int32_t b) {
    if constexpr (Operation == ZQ_OPER_ADD) {
        if constexpr (Rules.saturatedAdd)
            return ZQ_saturate(static_cast<int64_t>(a) + b);
        else
            return ZQ_wrap_add(a, b);
    }
    if constexpr (Operation == ZQ_OPER_SUB) return ZQ_wrap_sub(a, b);
    if constexpr (Operation == ZQ_OPER_MUL) return ZQ_saturate((static_cast<int64_t>(a) * b) >> 24);
    if constexpr (Operation == ZQ_OPER_DIV) return ZQ_scaled_quotient<Rules.zeroIsNegative>(a, b);
}

// Calls `loop(std::integral_constant<int32_t, O>{})` for the operation O, chosen once per block.
template <class Loop>
inline void ZQ_with_operation(int32_t operation, Loop&& loop) {
    switch (operation) {
        case ZQ_OPER_SUB: loop(std::integral_constant<int32_t, ZQ_OPER_SUB>{}); break;
        case ZQ_OPER_MUL: loop(std::integral_constant<int32_t, ZQ_OPER_MUL>{}); break;
        case ZQ_OPER_DIV: loop(std::integral_constant<int32_t, ZQ_OPER_DIV>{}); break;
        default: loop(std::integral_constant<int32_t, ZQ_OPER_ADD>{}); break;
    }
}

// Sets an operation from its word ("add", "sub", "mul", "div", case-sensitive; other words leave it)
// and answers the word in effect.
ZQ_API ZQ_value ZQ_operation_option(std::atomic<int32_t>& operation, const ZQ_value& value);
