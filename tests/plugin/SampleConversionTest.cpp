// The sample conversions in every way this processor can run them: the vector bodies and the scalar
// tails must give the same integers and floats, not-a-number and the clamps included.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "qorv/plugin/SampleConversion.h"

namespace {

using qorv::plugin::conversions::Way;

std::vector<Way> ways() {
    Way found[8];
    const int n = qorv::plugin::conversions::available(found, 8);
    return std::vector<Way>(found, found + n);
}

TEST(SampleConversion, EveryWayClampsAndTruncatesAlike) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in;
        int32_t out;
    } cases[] = {
        {0.0f, 0},
        {1.5f, 1 << 30},
        {1.0f, 1 << 30},
        {-1.0f, -(1 << 30)},
        {-1.0000001f, -(1 << 30)},
        {nan, -(1 << 30)},
        {-nan, -(1 << 30)},
        {inf, 1 << 30},
        {-inf, -(1 << 30)},
        {0.5f, 1 << 29},
        {-0.25f, -(1 << 28)},
        {0x1.8p-30f, 1},    // truncated toward zero
        {-0x1.8p-30f, -1},  //
        {3e-10f, 0},
        {std::numeric_limits<float>::denorm_min(), 0},
    };
    // 41 samples: each vector body and each tail sees special values in every lane.
    std::vector<float> input;
    std::vector<int32_t> expected;
    for (int i = 0; i < 41; ++i) {
        const Case& c = cases[(i * 7) % std::size(cases)];
        input.push_back(c.in);
        expected.push_back(c.out);
    }
    for (const Way& way : ways()) {
        for (int32_t n : {0, 1, 3, 4, 7, 8, 9, 16, 41}) {
            std::vector<int32_t> out(41, 12345);
            way.to(input.data(), out.data(), n);
            for (int32_t i = 0; i < 41; ++i)
                ASSERT_EQ(out[i], i < n ? expected[i] : 12345) << way.name << " n " << n << " at " << i;
        }
    }
}

TEST(SampleConversion, EveryWayFillsBothOutputsOrOne) {
    std::vector<int32_t> input;
    for (int i = 0; i < 37; ++i) input.push_back((i - 18) * 59652323);  // spans the full scale
    for (const Way& way : ways()) {
        std::vector<float> left(37, 7.0f), right(37, 7.0f);
        way.from(input.data(), left.data(), right.data(), 37);
        for (int i = 0; i < 37; ++i) {
            const float want = static_cast<float>(input[i]) * 0x1p-30f;
            ASSERT_EQ(left[i], want) << way.name << " " << i;
            ASSERT_EQ(right[i], want) << way.name << " " << i;
        }
        std::vector<float> only(37, 7.0f);
        way.from(input.data(), only.data(), nullptr, 37);
        EXPECT_EQ(only, left) << way.name;
        std::vector<float> shared(37, 7.0f);
        way.from(input.data(), shared.data(), shared.data(), 35);
        EXPECT_EQ(shared[34], left[34]) << way.name;
        EXPECT_EQ(shared[35], 7.0f) << way.name << ": nothing past n";
    }
}

TEST(SampleConversion, ThePortableWayAndTheVectorWaysAreAllHere) {
    const std::vector<Way> all = ways();
    ASSERT_GE(all.size(), 1u);
    EXPECT_STREQ(all[0].name, "portable");
#if defined(__x86_64__)
    EXPECT_GE(all.size(), 2u) << "SSE2 is part of every x86-64";
#endif
}

}  // namespace
