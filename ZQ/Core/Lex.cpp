#include "ZQ/Core/Lex.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace {

enum CharClass : uint8_t { OTHER, SIGN, ZERO, DIGIT, POINT, EXPONENT, HEX_MARK, HEX_LETTER, SEPARATOR };

enum State : uint8_t {
    START,
    SIGNED,
    LEADING_ZERO,
    HEX_PREFIX,
    HEX_DIGITS,
    UNSIGNED_DIGITS,
    SIGNED_DIGITS,
    FRACTION,
    EXPONENT_MARK,
    EXPONENT_SIGN,
    EXPONENT_DIGITS,
    TEXT,
};

constexpr std::array<uint8_t, 256> makeClasses() {
    std::array<uint8_t, 256> classes{};  // every byte not named below, 128..255 included, is OTHER
    classes['+'] = classes['-'] = SIGN;
    classes['0'] = ZERO;
    for (int c = '1'; c <= '9'; ++c) classes[c] = DIGIT;
    classes['.'] = POINT;
    classes['E'] = classes['e'] = EXPONENT;  // also hex digits; the state table accepts them there
    classes['X'] = classes['x'] = HEX_MARK;
    for (char c : {'A', 'B', 'C', 'D', 'F', 'a', 'b', 'c', 'd', 'f'})
        classes[static_cast<uint8_t>(c)] = HEX_LETTER;
    classes[' '] = classes[0] = SEPARATOR;
    return classes;
}

constexpr std::array<uint8_t, 256> kClasses = makeClasses();

// Row: state; column: class of the next character.
constexpr uint8_t kTransitions[12][9] = {
    //  other sign zero digit point  E/e  X/x  hex  sep
    {11, 1, 2, 5, 7, 11, 11, 11, 11},      // 0 start
    {11, 11, 6, 6, 7, 11, 11, 11, 11},     // 1 sign
    {11, 11, 5, 5, 7, 8, 3, 11, 5},        // 2 leading zero
    {11, 11, 4, 4, 11, 4, 11, 4, 11},      // 3 "0x"
    {11, 11, 4, 4, 11, 4, 11, 4, 4},       // 4 hex digits
    {11, 11, 5, 5, 7, 8, 11, 11, 5},       // 5 unsigned digits
    {11, 11, 6, 6, 7, 8, 11, 11, 6},       // 6 signed digits
    {11, 11, 7, 7, 11, 8, 11, 11, 7},      // 7 fraction
    {11, 9, 10, 10, 11, 11, 11, 11, 11},   // 8 exponent mark
    {11, 11, 10, 10, 11, 11, 11, 11, 11},  // 9 exponent sign
    {11, 11, 10, 10, 11, 11, 11, 11, 7},   // 10 exponent digits
    {11, 11, 11, 11, 11, 11, 11, 11, 11},  // 11 text
};

uint8_t classOf(char c) { return kClasses[static_cast<uint8_t>(c)]; }

// from_chars takes no leading plus, which the formatted-input conversions allow.
const char* skipPlus(const char* first) { return *first == '+' ? first + 1 : first; }

}  // namespace

ZQ_value ZQ_lex(const char* text, int& position) {
    const int start = position;
    int state = START;
    int index = position;
    for (;;) {
        const uint8_t cls = classOf(text[index]);
        state = kTransitions[state][cls];
        if (cls == SEPARATOR) break;
        ++index;
    }
    position = index;

    const char* first = text + start;
    const char* last = text + index;
    // A conversion that reads no digits (or overflows) leaves the payload at 0.
    switch (state) {
        case HEX_DIGITS: {
            // Handles are whole 64-bit addresses: up to 16 hexadecimal digits.
            uint64_t handle = 0;
            std::from_chars(first + 2, last, handle, 16);
            return ZQ_value(static_cast<std::uintptr_t>(handle), ZQ_KIND_OBJECT);
        }
        case UNSIGNED_DIGITS: {
            uint32_t value = 0;
            std::from_chars(first, last, value);
            return ZQ_value(value, ZQ_KIND_INT);
        }
        case SIGNED_DIGITS: {
            int32_t value = 0;
            std::from_chars(skipPlus(first), last, value);
            return ZQ_value::ofInt(value);
        }
        case FRACTION: {
            float value = 0.0f;
            std::from_chars(skipPlus(first), last, value);
            return ZQ_value::ofFloat(value);
        }
        default: return ZQ_value::ofText(first);
    }
}

bool ZQ_word_equal(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const bool aEnds = *a == ' ' || *a == 0;
        const bool bEnds = *b == ' ' || *b == 0;
        if (aEnds || bEnds) return aEnds && bEnds;
        if (*a != *b) return false;
    }
}
