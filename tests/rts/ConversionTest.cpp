// copyBuffer's results at the values that pin the conversion down: full scale, clipping, NaN, every
// container width, spare bits, interleaved strides, 64-bit floats and format words it cannot read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "ZQ/Rts/Rts.h"
#include "tests/rts/ReferenceConversion.h"

namespace {

using rts_test::TestChannel;

// The low byte of a format word is the distance in bytes from one sample to the next, and the byte
// above it the sample's bits: 0x801 is 8 bits, one byte apart. 0x1004, used further down, is the
// same sample as 0x1002 with four bytes between starts.
constexpr uint32_t kInt8 = 0x801;
constexpr uint32_t kInt16 = 0x1002;
constexpr uint32_t kPacked24 = 0x1803;
constexpr uint32_t kInt32 = 0x2004;
// The third byte counts spare bits in the container: 24 bits and 8 spare fill the 32-bit word,
// just as 16 and 16 do in the next constant.
constexpr uint32_t k24In32 = 0x81804;
constexpr uint32_t k16In32 = 0x101004;
// Bit 24 marks floating point; the bit count, 32 here and 64 below, then tells float from double.
constexpr uint32_t kFloat = 0x1002004;
constexpr uint32_t kDouble = 0x1004008;

// The four bytes are widened with zeros, so a float's bits can stand in the same 64-bit table
// fields as a double's. The argument's type picks the overload, so 0.1f and 0.1 give different
// patterns.
uint64_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}
uint64_t bitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return bits;
}

// One sample in, one sample out; containers as little-endian words (floats as their bits).
struct SampleCase {
    // Also becomes the test's name, so two texts must differ in more than the characters the name
    // generator drops.
    const char* what;
    uint32_t from;
    // The lowest bytes come first in memory: packed 0x000080 is the bytes 80 00 00, a value of
    // 128.
    uint64_t in;
    uint32_t to;
    // Bytes above the destination's width must be zero: a 16-bit -32768 is written 0x8000, without
    // sign extension.
    uint64_t out;
};

const SampleCase kSampleCases[] = {
    {"16-bit 0x4000 is one half", kInt16, 0x4000, kFloat, bitsOf(0.5f)},
    {"16-bit -32768 clips to -1", kInt16, 0x8000, kFloat, bitsOf(-1.0f)},
    {"16-bit 32767", kInt16, 0x7FFF, kFloat, bitsOf(32767.0f / 32768.0f)},
    {"32-bit full scale is 1", kInt32, 0x7FFFFFFF, kFloat, bitsOf(1.0f)},
    {"32-bit lowest is -1", kInt32, 0x80000000, kFloat, bitsOf(-1.0f)},
    {"float 1 to 16-bit", kFloat, bitsOf(1.0f), kInt16, 0x7FFF},
    {"float -1 to 16-bit", kFloat, bitsOf(-1.0f), kInt16, 0x8000},
    {"float 2 clips to 16-bit 32767", kFloat, bitsOf(2.0f), kInt16, 0x7FFF},
    {"float NaN becomes 16-bit -32768", kFloat, bitsOf(std::numeric_limits<float>::quiet_NaN()), kInt16,
     0x8000},
    {"float -infinity to 16-bit", kFloat, bitsOf(-std::numeric_limits<float>::infinity()), kInt16, 0x8000},
    {"float one half truncates below 0x4000", kFloat, bitsOf(0.5f), kInt16, 0x3FFF},
    {"float -1 to 32-bit is -2147483647", kFloat, bitsOf(-1.0f), kInt32, 0x80000001},
    {"float NaN to 32-bit", kFloat, bitsOf(std::nanf("")), kInt32, 0x80000001},
    {"float one half to packed 24-bit", kFloat, bitsOf(0.5f), kPacked24, 0x3FFFFF},
    {"float 1.5 clips to 1", kFloat, bitsOf(1.5f), kFloat, bitsOf(1.0f)},
    {"float NaN to float is -1", kFloat, bitsOf(std::nanf("")), kFloat, bitsOf(-1.0f)},
    {"float +infinity to float is 1", kFloat, bitsOf(std::numeric_limits<float>::infinity()), kFloat,
     bitsOf(1.0f)},
    {"float -0.25 stays", kFloat, bitsOf(-0.25f), kFloat, bitsOf(-0.25f)},
    {"16-bit 0x1234 widens to 32-bit", kInt16, 0x1234, kInt32, 0x12340000},
    {"16-bit 0x1234 widens to packed 24-bit", kInt16, 0x1234, kPacked24, 0x123400},
    {"16-bit -32768 widens to 32-bit", kInt16, 0x8000, kInt32, 0x80000000},
    {"packed 80 00 00 narrows to 16-bit 0", kPacked24, 0x000080, kInt16, 0},
    {"packed 80 00 00 to 32-bit", kPacked24, 0x000080, kInt32, 0x8000},
    {"packed 00 00 80 to 16-bit", kPacked24, 0x800000, kInt16, 0x8000},
    {"packed -1 narrows toward minus infinity", kPacked24, 0xFFFFFF, kInt16, 0xFFFF},
    {"packed 00 00 80 to float", kPacked24, 0x800000, kFloat, bitsOf(-1.0f)},
    {"packed 0x400000 is one half", kPacked24, 0x400000, kFloat, bitsOf(0.5f)},
    {"24 in 32 ignores the spare byte", k24In32, 0xAB123456, kInt16, 0x1234},
    {"24 in 32 to 32-bit", k24In32, 0xAB123456, kInt32, 0x12345600},
    {"24 in 32 negative", k24In32, 0x00800000, kPacked24, 0x800000},
    {"24 in 32 written sign-extended", kInt16, 0x8000, k24In32, 0xFF800000},
    {"24 in 32 from float", kFloat, bitsOf(0.5f), k24In32, 0x003FFFFF},
    {"16 in 32 written sign-extended", kInt16, 0x8001, k16In32, 0xFFFF8001},
    {"16 in 32 read", k16In32, 0x00004000, kFloat, bitsOf(0.5f)},
    {"8-bit lowest is -1", kInt8, 0x80, kFloat, bitsOf(-1.0f)},
    {"8-bit from 16-bit", kInt16, 0x7FFF, kInt8, 0x7F},
    {"8-bit to 16-bit", kInt8, 0x81, kInt16, 0x8100},
    {"double 1 to 16-bit", kDouble, bitsOf(1.0), kInt16, 0x7FFF},
    {"double 2 clips", kDouble, bitsOf(2.0), kDouble, bitsOf(1.0)},
    {"double NaN is -1", kDouble, bitsOf(std::nan("")), kDouble, bitsOf(-1.0)},
    {"double rounds to the nearest float", kDouble, bitsOf(0.1), kFloat, bitsOf(0.1f)},
    {"float widens to double exactly", kFloat, bitsOf(0.1f), kDouble, bitsOf(static_cast<double>(0.1f))},
    {"double -1 to 32-bit", kDouble, bitsOf(-1.0), kInt32, 0x80000001},
    {"32-bit full scale to double", kInt32, 0x7FFFFFFF, kDouble, bitsOf(1.0)},
    {"32-bit lowest to double clips", kInt32, 0x80000000, kDouble, bitsOf(-1.0)},
    {"16-bit to double keeps the quotient", kInt16, 0x4000, kDouble, bitsOf(1073741824.0 / 2147483647.0)},
};

class SampleConversion : public testing::TestWithParam<SampleCase> {};

TEST_P(SampleConversion, GivesTheExactResult) {
    const SampleCase& c = GetParam();
    TestChannel source(c.from, 1), destination(c.to, 1);
    // Copies just the low bytes of the word that the source container holds, which relies on a
    // little-endian machine.
    std::memcpy(source.bytes.data(), &c.in, TestChannel::strideOf(c.from));
    // The fill value shows up any byte written past the sample. The check at the end reads the
    // byte after it, so TestChannel's buffer must be longer than one sample.
    std::memset(destination.bytes.data(), 0x5A, destination.bytes.size());
    ASSERT_EQ(ZQ_Rts::copyBuffer(&destination.chan, &source.chan), ZQ_OK);
    // Cleared first, because a narrow destination fills only the low bytes and the comparison
    // takes in all eight.
    uint64_t out = 0;
    const int width = TestChannel::strideOf(c.to);
    std::memcpy(&out, destination.bytes.data(), width);
    EXPECT_EQ(out, c.out) << std::hex << "got 0x" << out << ", expected 0x" << c.out;
    // Only the sample's own container is written.
    EXPECT_EQ(destination.bytes[width], 0x5A);
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, SampleConversion, testing::ValuesIn(kSampleCases),
                         [](const testing::TestParamInfo<SampleCase>& info) {
                             // GoogleTest wants unique names without spaces or punctuation. A
                             // minus sign is spelled out, or "float 1 to 16-bit" and "float -1 to
                             // 16-bit" would both become float1to16bit; the hyphen of "-bit" is
                             // simply dropped.
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (*p == '-' && p[1] != 'b')
                                     name += "Minus";
                                 else if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

// The float of a positive word lies just below its quotient, and the way back truncates, so positive
// words return one step lower; zero and negative words return unchanged.
TEST(SixteenBit, EveryValueToFloatIsItsQuotientAndComesBack) {
    // One sample for each 16-bit value, in rising order from -32768 at index 0.
    constexpr int32_t n = 65536;
    TestChannel words(kInt16, n), floats(kFloat, n), back(kInt16, n);
    for (int32_t i = 0; i < n; ++i) words.set<int16_t>(i, static_cast<int16_t>(i - 32768));
    ASSERT_EQ(ZQ_Rts::copyBuffer(&floats.chan, &words.chan), ZQ_OK);
    ASSERT_EQ(ZQ_Rts::copyBuffer(&back.chan, &floats.chan), ZQ_OK);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t s = i - 32768;
        ASSERT_EQ(floats.at<float>(i), s == -32768 ? -1.0f : static_cast<float>(s) / 32768.0f) << s;
        // 16384 becomes 0.5, then 0x3FFFFFFF, and returns as 16383. -16384 becomes -0.5, then
        // -1073741823; keeping the top 16 bits rounds that down to -16384 again.
        ASSERT_EQ(back.at<int16_t>(i), s > 0 ? s - 1 : s) << s;
    }
}

TEST(PackedTwentyFour, EveryValueToFloatIsItsQuotientAndComesBack) {
    // All 16777216 values of 24 bits. A float's 24-bit significand holds each of them exactly, so
    // the quotient can be compared with ==.
    constexpr int32_t n = 1 << 24;
    TestChannel words(kPacked24, n), floats(kFloat, n), back(kPacked24, n);
    for (int32_t i = 0; i < n; ++i) words.setPacked24(i, i - (1 << 23));
    ASSERT_EQ(ZQ_Rts::copyBuffer(&floats.chan, &words.chan), ZQ_OK);
    ASSERT_EQ(ZQ_Rts::copyBuffer(&back.chan, &floats.chan), ZQ_OK);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t s = i - (1 << 23);
        ASSERT_EQ(floats.at<float>(i), s == -(1 << 23) ? -1.0f : static_cast<float>(s) / 8388608.0f) << s;
        // 4194304 becomes 0.5 and returns as 4194303. This needs a product more precise than
        // float, in which 0.5 times the scale would round up to 0x40000000 and return unchanged.
        ASSERT_EQ(back.packed24(i), s > 0 ? s - 1 : s) << s;
    }
}

// Two channels of one interleaved frame buffer: each reads and writes its own slots only.
TEST(Strides, InterleavedStereoChannelsKeepToTheirSlots) {
    constexpr int32_t frames = 5;
    int16_t frame[frames * 2];
    for (int32_t i = 0; i < frames; ++i) {
        frame[2 * i] = static_cast<int16_t>(0x1000 * (i + 1));
        frame[2 * i + 1] = static_cast<int16_t>(-0x1000 * (i + 1));
    }
    ZQ_Rts::Chan left, right;
    // 16-bit samples four bytes apart: one stereo frame per step, with the right channel starting
    // two bytes in.
    left.format = right.format = 0x1004;
    left.count = right.count = frames;
    left.data = reinterpret_cast<uint8_t*>(frame);
    right.data = reinterpret_cast<uint8_t*>(frame + 1);

    TestChannel leftFloat(kFloat, frames);
    // Despite its name, the float channel holds the right channel's samples here: -0x1000 / 32768
    // is -0.125 for the first frame and -0.625 for the fifth.
    ASSERT_EQ(ZQ_Rts::copyBuffer(&leftFloat.chan, &right), ZQ_OK);
    for (int32_t i = 0; i < frames; ++i) EXPECT_EQ(leftFloat.at<float>(i), -0.125f * (i + 1));

    for (int32_t i = 0; i < frames; ++i) leftFloat.set<float>(i, 0.25f);
    ASSERT_EQ(ZQ_Rts::copyBuffer(&left, &leftFloat.chan), ZQ_OK);
    for (int32_t i = 0; i < frames; ++i) {
        // 0.25 scales to 536870911.75, cut to 0x1FFFFFFF, so the top half is 0x1FFF. The right
        // slots must still hold their first values.
        EXPECT_EQ(frame[2 * i], 0x1FFF);
        EXPECT_EQ(frame[2 * i + 1], -0x1000 * (i + 1));
    }
}

TEST(Strides, InterleavedPacked24MatchesTheReference) {
    constexpr int32_t frames = 64;
    TestChannel source(0x1806, frames), destination(0x10020008, frames);  // float with stride 8
    // The values start at the lowest, -8388608, and climb by 192931 a step, turning positive at
    // index 44, so both signs are covered.
    for (int32_t i = 0; i < frames; ++i) source.setPacked24(i, (i * 0x2F1A3 + 0x800000) & 0xFFFFFF);
    TestChannel expected(destination.chan.format, frames);
    rts_test::referenceCopy(expected, source);
    ASSERT_EQ(ZQ_Rts::copyBuffer(&destination.chan, &source.chan), ZQ_OK);
    // Whole buffers are compared, so the bytes between samples count as well.
    EXPECT_EQ(destination.bytes, expected.bytes);
}

// Words without a container of 1 to 4 bytes: that call is refused and writes nothing; later calls
// with good words still work.
TEST(FormatWords, UnreadableWordsAreRefusedOneCallAtATime) {
    // In turn: an empty word, no sample bits, 12 bits, 40 bits, spare bits alone, and 48 bits.
    const uint32_t unreadable[] = {0x0, 0x4, 0x0C02, 0x2805, 0x100003, 0x3004};
    for (const uint32_t word : unreadable) {
        // Setting bit 2 gives even the empty word a nonzero stride for building the buffer; the
        // word under test goes in afterwards. The refusal is then about the format and not about
        // absent data.
        TestChannel odd(word | 4, 4), floats(kFloat, 4);
        odd.chan.format = word;
        std::memset(floats.bytes.data(), 0x5A, floats.bytes.size());
        EXPECT_EQ(ZQ_Rts::copyBuffer(&floats.chan, &odd.chan), nullptr) << std::hex << word;
        EXPECT_EQ(ZQ_Rts::copyBuffer(&odd.chan, &floats.chan), nullptr) << std::hex << word;
        EXPECT_EQ(floats.bytes[0], 0x5A);
        TestChannel words(kInt16, 4);
        EXPECT_EQ(ZQ_Rts::copyBuffer(&floats.chan, &words.chan), ZQ_OK);
    }
}

TEST(FormatWords, FloatFlagWinsOverTheOtherFields) {
    // Read as a 16-bit integer, the low half of 0.25f (0x3E800000) would give 0; 0x1FFF shows that
    // the sample was taken as a float.
    TestChannel source(0x01FF1004, 1), destination(kInt16, 1);  // float flag, odd bit fields, stride 4
    source.set<float>(0, 0.25f);
    ASSERT_EQ(ZQ_Rts::copyBuffer(&destination.chan, &source.chan), ZQ_OK);
    EXPECT_EQ(destination.at<int16_t>(0), 0x1FFF);
}

TEST(Blocks, EmptyBlocksCopyNothingAndMissingDataIsRefused) {
    TestChannel source(kInt16, 0), destination(kFloat, 0);
    EXPECT_EQ(ZQ_Rts::copyBuffer(&destination.chan, &source.chan), ZQ_OK);
    TestChannel full(kInt16, 4), unset(kFloat, 4);
    // The count stays 4, so there are samples to copy but nowhere to find or put them; both
    // directions must be refused.
    unset.chan.data = nullptr;
    EXPECT_EQ(ZQ_Rts::copyBuffer(&unset.chan, &full.chan), nullptr);
    EXPECT_EQ(ZQ_Rts::copyBuffer(&full.chan, &unset.chan), nullptr);
    // Copying a channel onto itself is accepted, with source and destination being the same
    // object.
    EXPECT_EQ(ZQ_Rts::copyBuffer(&full.chan, &full.chan), ZQ_OK);
}

}  // namespace
