// copyBuffer's arithmetic against the literal extended-precision rule: every 16-bit value into every
// kind of destination, and large random sets of 32-bit words and float bit patterns.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "ZQ/Rts/Rts.h"
#include "tests/rts/ReferenceConversion.h"

namespace {

using rts_test::TestChannel;

const uint32_t kEveryFormat[] = {0x801,    0x1002,  0x1803,    0x2004,   0x81804,
                                 0x101004, 0xE1204, 0x1002004, 0x1004008};

std::string formatPair(const TestChannel& source, uint32_t to) {
    char text[64];
    std::snprintf(text, sizeof text, "format 0x%X to 0x%X", source.chan.format, to);
    return text;
}

// Both results for the same source, compared byte for byte; on a difference names the first sample.
testing::AssertionResult matchesReference(const TestChannel& source, uint32_t to) {
    TestChannel fast(to, source.chan.count), slow(to, source.chan.count);
    if (ZQ_Rts::copyBuffer(&fast.chan, &source.chan) != ZQ_OK)
        return testing::AssertionFailure() << "refused";
    rts_test::referenceCopy(slow, source);
    if (fast.bytes == slow.bytes) return testing::AssertionSuccess();
    const int stride = TestChannel::strideOf(to);
    for (size_t b = 0; b < fast.bytes.size(); ++b)
        if (fast.bytes[b] != slow.bytes[b])
            return testing::AssertionFailure()
                   << "sample " << b / stride << " differs, " << formatPair(source, to);
    return testing::AssertionFailure();
}

TEST(AgainstTheReference, EverySixteenBitValueIntoEveryFormat) {
    TestChannel words(0x1002, 65536);
    for (int32_t i = 0; i < 65536; ++i) words.set<int16_t>(i, static_cast<int16_t>(i));
    for (const uint32_t to : kEveryFormat) EXPECT_TRUE(matchesReference(words, to));
}

// Random words, and words on and beside the float rounding boundaries, where a cheaper quotient
// would round the other way.
TEST(AgainstTheReference, ThirtyTwoBitWordsIntoEveryFormat) {
    constexpr int32_t n = 10'000'000;
    TestChannel words(0x2004, n);
    std::mt19937 random(20261218);
    for (int32_t i = 0; i < n; ++i) {
        uint32_t v = random();
        if (i % 2) {
            // Low bits 100..0: the rounding boundaries of words with 25 to 32 significant bits.
            const uint32_t shift = 1 + random() % 8;
            v = ((v & ~((1u << shift) - 1)) | (1u << (shift - 1))) + random() % 3 - 1;
        }
        words.set<uint32_t>(i, v);
    }
    const int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 64, INT32_MAX - 1, INT32_MAX};
    for (int32_t k = 0; k < 8; ++k) words.set<int32_t>(k, extremes[k]);
    for (const uint32_t to : kEveryFormat) EXPECT_TRUE(matchesReference(words, to));
}

TEST(AgainstTheReference, FloatBitPatternsIntoEveryFormat) {
    constexpr int32_t n = 10'000'000;
    TestChannel floats(0x1002004, n);
    std::mt19937 random(7);
    for (int32_t i = 0; i < n; ++i) {
        uint32_t bits = random();
        // Half of them within [-1, 1], where the scaled values are all distinct.
        if (i % 2) bits = (bits & 0x807FFFFFu) | ((0x60u + random() % 0x1F) << 23);
        floats.set<uint32_t>(i, bits);
    }
    for (const uint32_t to : kEveryFormat) EXPECT_TRUE(matchesReference(floats, to));
}

TEST(AgainstTheReference, DoubleBitPatternsIntoEveryFormat) {
    constexpr int32_t n = 1'000'000;
    TestChannel doubles(0x1004008, n);
    std::mt19937_64 random(11);
    for (int32_t i = 0; i < n; ++i) {
        uint64_t bits = random();
        if (i % 2) bits = (bits & 0x800FFFFFFFFFFFFFull) | ((0x3C0ull + random() % 0x3F) << 52);
        doubles.set<uint64_t>(i, bits);
    }
    for (const uint32_t to : kEveryFormat) EXPECT_TRUE(matchesReference(doubles, to));
}

}  // namespace
