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
    STATE_COUNT,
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

// Row: state; columns, by class of the next character: other, sign, zero, digit, point, E/e, X/x,
// hex letter, separator. The separator's column is where a word ends: in one of the four number
// states or in text.
constexpr uint8_t kTransitions[STATE_COUNT][SEPARATOR + 1] = {
    // START
    {TEXT, SIGNED, LEADING_ZERO, UNSIGNED_DIGITS, FRACTION, TEXT, TEXT, TEXT, TEXT},
    // SIGNED
    {TEXT, TEXT, SIGNED_DIGITS, SIGNED_DIGITS, FRACTION, TEXT, TEXT, TEXT, TEXT},
    // LEADING_ZERO: "007" stays decimal, only "0x" turns hexadecimal
    {TEXT, TEXT, UNSIGNED_DIGITS, UNSIGNED_DIGITS, FRACTION, EXPONENT_MARK, HEX_PREFIX, TEXT,
     UNSIGNED_DIGITS},
    // HEX_PREFIX: the exponent mark is a hexadecimal digit here
    {TEXT, TEXT, HEX_DIGITS, HEX_DIGITS, TEXT, HEX_DIGITS, TEXT, HEX_DIGITS, TEXT},
    // HEX_DIGITS
    {TEXT, TEXT, HEX_DIGITS, HEX_DIGITS, TEXT, HEX_DIGITS, TEXT, HEX_DIGITS, HEX_DIGITS},
    // UNSIGNED_DIGITS
    {TEXT, TEXT, UNSIGNED_DIGITS, UNSIGNED_DIGITS, FRACTION, EXPONENT_MARK, TEXT, TEXT, UNSIGNED_DIGITS},
    // SIGNED_DIGITS
    {TEXT, TEXT, SIGNED_DIGITS, SIGNED_DIGITS, FRACTION, EXPONENT_MARK, TEXT, TEXT, SIGNED_DIGITS},
    // FRACTION
    {TEXT, TEXT, FRACTION, FRACTION, TEXT, EXPONENT_MARK, TEXT, TEXT, FRACTION},
    // EXPONENT_MARK
    {TEXT, EXPONENT_SIGN, EXPONENT_DIGITS, EXPONENT_DIGITS, TEXT, TEXT, TEXT, TEXT, TEXT},
    // EXPONENT_SIGN
    {TEXT, TEXT, EXPONENT_DIGITS, EXPONENT_DIGITS, TEXT, TEXT, TEXT, TEXT, TEXT},
    // EXPONENT_DIGITS: a complete exponent makes the word a float
    {TEXT, TEXT, EXPONENT_DIGITS, EXPONENT_DIGITS, TEXT, TEXT, TEXT, TEXT, FRACTION},
    // TEXT
    {TEXT, TEXT, TEXT, TEXT, TEXT, TEXT, TEXT, TEXT, TEXT},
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
