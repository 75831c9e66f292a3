// The sample conversions in every way this processor can run them: the vector bodies and the scalar
// tails must give the same integers and floats, not-a-number and the clamps included, and denormal
// input comes out as 0 with the processor's flushing on as off.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "qorv/plugin/SampleConversion.h"
#include "vst2/FlushDenormals.h"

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
        {nan, 0},  // silence rather than a full-scale click
        {-nan, 0},
        {std::numeric_limits<float>::signaling_NaN(), 0},
        {std::bit_cast<float>(0xFFC12345u), 0},  // a negative one with a payload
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
    // The one-sample form that loops doing more than converting use.
    for (const Case& c : cases) EXPECT_EQ(qorv::plugin::toFixedSample(c.in), c.out) << c.in;
    for (const Way& way : ways()) {
        for (int32_t n : {0, 1, 3, 4, 7, 8, 9, 16, 41}) {
            std::vector<int32_t> out(41, 12345);
            way.to(input.data(), out.data(), n);
            for (int32_t i = 0; i < 41; ++i)
                ASSERT_EQ(out[i], i < n ? expected[i] : 12345) << way.name << " n " << n << " at " << i;
        }
    }
}

TEST(SampleConversion, NotANumberIsSilenceInEveryLaneOfEveryWay) {
    // Each position of a vector body and of the tail after it, among samples that must stay as they are.
    for (const Way& way : ways()) {
        for (const float nan :
             {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()}) {
            for (int32_t at = 0; at < 19; ++at) {
                std::vector<float> input(19, 0.5f);
                input[at] = nan;
                std::vector<int32_t> out(19, 12345);
                way.to(input.data(), out.data(), 19);
                for (int32_t i = 0; i < 19; ++i)
                    ASSERT_EQ(out[i], i == at ? 0 : 1 << 29)
                        << way.name << " not-a-number at " << at << ", " << i;
            }
        }
    }
}

#if defined(__x86_64__)
TEST(SampleConversion, DenormalsReadAsZeroWhileFlushedAndTheModeComesBackAfter) {
    const unsigned before = _mm_getcsr();
    ASSERT_EQ(before & (FlushDenormals::kFlushToZero | FlushDenormals::kDenormalsAreZero), 0u);
    volatile float tiny = std::numeric_limits<float>::denorm_min();
    const std::vector<float> input(19, std::numeric_limits<float>::min() / 4);
    {
        const FlushDenormals flushing;
        EXPECT_EQ(tiny * 1.0f, 0.0f);
        for (const Way& way : ways()) {
            std::vector<int32_t> out(19, 12345);
            way.to(input.data(), out.data(), 19);
            EXPECT_EQ(out, std::vector<int32_t>(19, 0)) << way.name;
        }
    }
    EXPECT_EQ(_mm_getcsr(), before);
    EXPECT_NE(tiny * 1.0f, 0.0f);
}
#endif

TEST(SampleConversion, EveryWayFillsBothOutputsOrOne) {
    std::vector<int32_t> input;
    for (int i = 0; i < 37; ++i) input.push_back((i - 18) * 59652323);  // spans the full scale
    for (const Way& way : ways()) {
        std::vector<float> left(37, 7.0f), right(37, 7.0f);
        way.from(input.data(), left.data(), right.data(), 37);
        for (int i = 0; i < 37; ++i) {
            const float want = static_cast<float>(input[i]) * 0x1p-30f;
            ASSERT_EQ(left[i], want) << way.name << " " << i;
            ASSERT_EQ(qorv::plugin::fromFixedSample(input[i]), want) << i;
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
