// The lexer's automaton, its conversions and word comparison.
#include <gtest/gtest.h>

#include <cstring>

#include "ZQ/Core/Lex.h"

namespace {

// One word, or a command line that begins with one, and what the lexer must make of it. Rows of
// text kind leave the payload uncompared, so their 0 is only a filler.
struct NumberCase {
    const char* text;
    int32_t kind;
    uint64_t payload;  // ints as their 32-bit pattern
};

class LexNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(LexNumbers, KindAndPayload) {
    const NumberCase& c = GetParam();
    int position = 0;
    const ZQ_value v = ZQ_lex(c.text, position);
    EXPECT_EQ(v.kind, c.kind);
    EXPECT_EQ(v.length, -1);
    // strcspn counts the characters before the first space, or all of them if there is none. For
    // "0x1F -l 5" that is 4: the lexer stops on the separator and leaves it unread.
    EXPECT_EQ(position, static_cast<int>(std::strcspn(c.text, " ")));
    if (c.kind == ZQ_KIND_TEXT)
        EXPECT_EQ(v.asText(), c.text);
    else
        EXPECT_EQ(static_cast<uint64_t>(v.payload), c.payload);
}

// A negative int is held as two's complement in the low 32 bits: -42 is 2^32 - 42 = 4294967254 =
// 0xFFFFFFD6, with no sign extension into the upper half. Leading zeros stay decimal, and one
// character that does not fit, even the last as in "12\xFF", makes the whole word text.
INSTANTIATE_TEST_SUITE_P(
    Words, LexNumbers,
    testing::Values(NumberCase{"0", ZQ_KIND_INT, 0}, NumberCase{"42", ZQ_KIND_INT, 42},
                    NumberCase{"4294967295", ZQ_KIND_INT, 0xFFFFFFFFu},
                    NumberCase{"-42", ZQ_KIND_INT, 0xFFFFFFD6u}, NumberCase{"+42", ZQ_KIND_INT, 42},
                    NumberCase{"007", ZQ_KIND_INT, 7}, NumberCase{"-2147483648", ZQ_KIND_INT, 0x80000000u},
                    NumberCase{"0x00A57BBD", ZQ_KIND_OBJECT, 0x00A57BBD},
                    NumberCase{"0xe", ZQ_KIND_OBJECT, 14}, NumberCase{"0XE", ZQ_KIND_OBJECT, 14},
                    NumberCase{"0x7FFE12345678ABCD", ZQ_KIND_OBJECT, 0x7FFE12345678ABCDull},
                    NumberCase{"0x1F -l 5", ZQ_KIND_OBJECT, 0x1F},
                    // Beyond 64 bits a handle reads as none at all.
                    NumberCase{"0x1234567890ABCDEF1", ZQ_KIND_OBJECT, 0}, NumberCase{"0x", ZQ_KIND_TEXT, 0},
                    NumberCase{"0x1G", ZQ_KIND_TEXT, 0}, NumberCase{"1e", ZQ_KIND_TEXT, 0},
                    NumberCase{"1e+", ZQ_KIND_TEXT, 0}, NumberCase{"1x", ZQ_KIND_TEXT, 0},
                    NumberCase{"+", ZQ_KIND_TEXT, 0}, NumberCase{"-", ZQ_KIND_TEXT, 0},
                    NumberCase{"Tahoma", ZQ_KIND_TEXT, 0}, NumberCase{"%o", ZQ_KIND_TEXT, 0},
                    NumberCase{"50%", ZQ_KIND_TEXT, 0}, NumberCase{"a-b", ZQ_KIND_TEXT, 0},
                    NumberCase{"-bl", ZQ_KIND_TEXT, 0}, NumberCase{"a\tb", ZQ_KIND_TEXT, 0},
                    NumberCase{"\xC3\xA9t\xC3\xA9", ZQ_KIND_TEXT, 0}, NumberCase{"12\xFF", ZQ_KIND_TEXT, 0}));

struct FloatCase {
    const char* text;
    float value;
};

class LexFloats : public testing::TestWithParam<FloatCase> {};

// The comparison has no tolerance: the lexer must arrive at the same float as the compiler does
// for the literal. A negative zero would still pass for "-.", since -0.0f equals 0.0f.
TEST_P(LexFloats, ReadAsFloat) {
    int position = 0;
    const ZQ_value v = ZQ_lex(GetParam().text, position);
    ASSERT_EQ(v.kind, ZQ_KIND_FLOAT);
    EXPECT_EQ(v.asFloat(), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Words, LexFloats,
                         testing::Values(FloatCase{"3.", 3.0f}, FloatCase{".5", 0.5f},
                                         FloatCase{"-.5", -0.5f}, FloatCase{"2E3", 2000.0f},
                                         FloatCase{"1e5", 100000.0f}, FloatCase{"1.5e-3", 1.5e-3f},
                                         FloatCase{"0e5", 0.0f}, FloatCase{"+2.5", 2.5f},
                                         FloatCase{"44100.7", 44100.7f},
                                         // No digits at all: a float of value 0.
                                         FloatCase{".", 0.0f}, FloatCase{"-.", 0.0f}));

// The lexer does not skip leading spaces. In "a  b " index 2 is the second space, so the word
// there is empty and the position stays put; a caller that did not step over separators itself
// would never advance.
TEST(Lex, EmptyWordsBetweenAndAfterSpaces) {
    const char* text = "a  b ";
    int position = 0;
    EXPECT_EQ(ZQ_lex(text, position).asText(), text);
    EXPECT_EQ(position, 1);
    position = 2;  // the caller skips the separator
    const ZQ_value empty = ZQ_lex(text, position);
    EXPECT_EQ(empty.kind, ZQ_KIND_TEXT);
    EXPECT_EQ(empty.asText(), text + 2);
    EXPECT_EQ(position, 2);
    // Index 5 is the terminating zero. Lexing there still gives an empty text and must not move
    // past the end.
    position = 5;
    const ZQ_value trailing = ZQ_lex(text, position);
    EXPECT_EQ(trailing.kind, ZQ_KIND_TEXT);
    EXPECT_EQ(position, 5);
}

// The array is writable, so a lexer that ended the word by writing a zero at index 2 would leave
// "42" here and fail the comparison.
TEST(Lex, WordIsNotTerminatedInPlace) {
    char text[] = "42 rest";
    int position = 0;
    ZQ_lex(text, position);
    EXPECT_STREQ(text, "42 rest");
}

// Either side may be followed by further words. A common beginning is not enough, as "dele"
// against "delete" shows, and case counts.
TEST(WordEqual, EndsAtSpaceOrZero) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"delete", "delete -x", true},
        {"delete", "deletex", false},
        {"delete", "Delete", false},
        {"delete -x", "delete", true},
        {"", "", true},
        {"", " x", true},
        {"", "x", false},
        {"dele", "delete", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ZQ_word_equal(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(Value, TruncatedInt) {
    int32_t out = 7;
    EXPECT_TRUE(ZQ_value::ofFloat(2.9f).truncatedInt(out));
    EXPECT_EQ(out, 2);
    EXPECT_TRUE(ZQ_value::ofFloat(-2.9f).truncatedInt(out));
    EXPECT_EQ(out, -2);
    EXPECT_TRUE(ZQ_value::ofInt(-5).truncatedInt(out));
    EXPECT_EQ(out, -5);
    // A marker value: the refused conversions below must leave the output as it was, which the
    // last line checks for all of them together.
    out = 7;
    // 2147483648.0f is 2^31, one more than the largest int32_t, so it is the smallest positive
    // float that must be refused.
    for (float f : {1e20f, -1e20f, 2147483648.0f, __builtin_nanf("")})
        EXPECT_FALSE(ZQ_value::ofFloat(f).truncatedInt(out));
    EXPECT_FALSE(ZQ_EMPTY.truncatedInt(out));
    EXPECT_FALSE(ZQ_value::ofText("5").truncatedInt(out));
    EXPECT_EQ(out, 7);
}

// A lexed "0" also has payload 0 and length -1, so those two fields do not tell an empty value
// from a given one; the kind does.
TEST(Value, EmptyIsKindOneLengthMinusOne) {
    EXPECT_EQ(ZQ_EMPTY.payload, 0u);
    EXPECT_EQ(ZQ_EMPTY.kind, ZQ_KIND_EMPTY);
    EXPECT_EQ(ZQ_EMPTY.length, -1);
    EXPECT_FALSE(ZQ_EMPTY.given());
}

}  // namespace
