// The soft clipper with its adaptive bias.
#include <climits>
#include <cmath>
#include <string>

#include "LibraryFixture.h"
#include "ZQ/Effect/Dist.h"

namespace {

using ::testing::ElementsAreArray;
using ::testing::FloatEq;

constexpr int32_t kFull = 1 << 30;

struct ClipRow {
    const char* label;
    const char* settings;  // options after the buffers
    Samples input;
    Samples output;
    int32_t bias;  // after the block
};

void PrintTo(const ClipRow& row, std::ostream* os) { *os << row.label; }

class DistClip : public LibraryTest, public ::testing::WithParamInterface<ClipRow> {};

TEST_P(DistClip, FromClearedState) {
    const ClipRow& row = GetParam();
    buildPipe(static_cast<int32_t>(row.input.size()));
    const std::string command = std::string("ZQ_Effect_Dist -i %o -o %o -mode sub") + row.settings;
    auto* dist = make<ZQ_Effect_Dist>(command.c_str(), in, out);
    fill(out->primary, Samples(row.input.size(), 5));  // overwritten whatever the mode
    EXPECT_THAT(blockOf(row.input), ElementsAreArray(row.output));
    EXPECT_EQ(row.bias, dist->bias);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DistClip,
    ::testing::Values(ClipRow{"Defaults",
                              "",
                              {0, kFull, kFull, -kFull, 268435456},
                              {0, 66060288, 66052540, -66075380, 62790880},
                              4617593},
                      // The bias lifts the lower bound, and the knee below is a quarter of the one above.
                      ClipRow{"Asymmetric",
                              " -l 1",
                              {0, kFull, kFull, -kFull, -kFull, 268435456},
                              {0, 66060288, 66052540, 27188496, 9741772, 62938776},
                              29281},
                      // The largest drive with all of it in the knee, against full-scale samples of both
                      // signs: every sum stays within 32 bits.
                      ClipRow{"LargestDriveAllKnee",
                              " -d 1 -s 1",
                              {INT_MAX, INT_MIN, INT_MAX, INT_MIN},
                              {1073741820, -1075834884, 1073754116, -1075822708},
                              -48897},
                      ClipRow{"LargestDriveAllKneeAsymmetric",
                              " -d 1 -s 1 -l 1",
                              {INT_MAX, INT_MIN, INT_MAX, INT_MIN},
                              {1073741820, -238712496, 1075386600, -238631968},
                              -6544616}),
    [](const auto& info) { return std::string(info.param.label); });

// Without a knee the clip is hard, and samples inside the threshold come out as x - 2 bias rounded
// down to a multiple of 4.
TEST_F(LibraryTest, DistWithoutKneeIsTransparentInsideTheThreshold) {
    buildPipe(1);
    auto* dist = make<ZQ_Effect_Dist>("ZQ_Effect_Dist -i %o -o %o -s 0", in, out);
    EXPECT_EQ(0, dist->knee.load());
    EXPECT_EQ(16777216, dist->threshold.load());
    EXPECT_THAT(blockOf({kFull}), ElementsAreArray({67108864}));  // clipped at 4 E
    const int32_t bias = dist->bias;
    ASSERT_NE(0, bias);
    for (const int32_t x : {1000, -1001, 12345, -3, 0}) {
        const int32_t expected = static_cast<int32_t>(std::floor((x - 2.0 * bias) / 4)) * 4;
        EXPECT_THAT(blockOf({x}), ElementsAreArray({expected})) << x;
        EXPECT_EQ(bias, dist->bias);
    }
}

TEST_F(LibraryTest, DistRestartsFromZeroBiasAfterReset) {
    buildPipe(5);
    auto* dist = make<ZQ_Effect_Dist>("ZQ_Effect_Dist -i %o -o %o", in, out);
    const Samples input{0, kFull, kFull, -kFull, 268435456};
    blockOf(input);
    ASSERT_EQ(4617593, dist->bias);
    pipe->reset();
    EXPECT_EQ(0, dist->bias);
    EXPECT_THAT(blockOf(input), ElementsAreArray({0, 66060288, 66052540, -66075380, 62790880}));
}

// -d v sets the drive to v * 2^29 and answers half of it; the threshold and
// knee follow the drive and the softness.
struct DriveRow {
    const char* label;
    const char* options;
    float drive;  // as -d answers it
    float softness;
    int32_t threshold;
    int32_t knee;
};

void PrintTo(const DriveRow& row, std::ostream* os) { *os << row.label; }

class DistDrive : public LibraryTest, public ::testing::WithParamInterface<DriveRow> {};

TEST_P(DistDrive, SetsThresholdAndKnee) {
    const std::string command = std::string("ZQ_Effect_Dist ") + GetParam().options;
    auto* dist = make<ZQ_Effect_Dist>(command.c_str());
    float drive = 0, softness = 0;
    ASSERT_EQ(ZQ_OK, run("%o -d -s", dist, &drive, &softness));
    EXPECT_THAT(drive, FloatEq(GetParam().drive));
    EXPECT_THAT(softness, FloatEq(GetParam().softness));
    EXPECT_EQ(GetParam().threshold, dist->threshold.load());
    EXPECT_EQ(GetParam().knee, dist->knee.load());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DistDrive,
    ::testing::Values(DriveRow{"Defaults", "", 0.015625f, 0.5f, 8388608, 4194304},
                      DriveRow{"QuarterDrive", "-d 0.25", 0.125f, 0.5f, 67108864, 33554432},
                      DriveRow{"IntDrive", "-d 1", 0.5f, 0.5f, 268435456, 134217728},
                      DriveRow{"DriveZero", "-d 0", 0.0f, 0.5f, 0, 0},
                      DriveRow{"SoftnessZero", "-s 0", 0.015625f, 0.0f, 16777216, 0},
                      DriveRow{"SoftnessOne", "-s 1", 0.015625f, 1.0f, 0, 8388608},
                      DriveRow{"SoftnessThenDrive", "-s 0.25 -d 0.5", 0.25f, 0.25f, 201326592, 33554432}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LibraryTest, DistBiasRateFollowsSpeedAndClock) {
    auto* dist = make<ZQ_Effect_Dist>("ZQ_Effect_Dist -k 0.5");
    EXPECT_EQ(1 << 26, dist->biasRate.load());  // no clock yet
    float speed = 0;
    ASSERT_EQ(ZQ_OK, run("%o -clock 44100 -k", dist, &speed));
    EXPECT_THAT(speed, FloatEq(0.5f));
    EXPECT_EQ(1168698583, dist->biasRate.load());
    ASSERT_EQ(ZQ_OK, run("%o -clock 48000", dist));
    EXPECT_EQ(1073741823, dist->biasRate.load());
    // A rate past one full step per sample is held at the 32-bit limit.
    ASSERT_EQ(ZQ_OK, run("%o -clock 44100 -k 1", dist));
    EXPECT_EQ(INT_MAX, dist->biasRate.load());
    ASSERT_EQ(ZQ_OK, run("%o -k %f", dist, 1e30));
    EXPECT_EQ(INT_MAX, dist->biasRate.load());
    ASSERT_EQ(ZQ_OK, run("%o -k 0", dist));
    EXPECT_EQ(0, dist->biasRate.load());
}

TEST_F(LibraryTest, DistFlagsAreReported) {
    auto* dist = make<ZQ_Effect_Dist>("ZQ_Effect_Dist");
    EXPECT_EQ(0, askInt("%o -l", dist));
    EXPECT_EQ(1, askInt("%o -l 1 -l", dist));
    EXPECT_EQ(3, askInt("%o -l 3.5 -l", dist));
}

}  // namespace
