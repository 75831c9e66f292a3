// The one-sided limiters Gtzero and Ltzero.
#include <climits>
#include <cmath>
#include <string>

#include "LibraryFixture.h"
#include "ZQ/Effect/OneSidedLimiter.h"

namespace {

using ::testing::ElementsAreArray;

// `input` and `output` need equal lengths: the input's size becomes the block length, and the
// whole output block is compared.
struct LimitRow {
    const char* label;
    const char* className;
    const char* level;  // as the command gives it
    Samples input;
    Samples output;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label for a failing
// row rather than its raw bytes.
void PrintTo(const LimitRow& row, std::ostream* os) { *os << row.label; }

class OneSidedLimit : public LibraryTest, public ::testing::WithParamInterface<LimitRow> {};

// The output starts full of other values, and its mode asks to add: the limiters always set.
TEST_P(OneSidedLimit, KeepsOneSideOfTheLevel) {
    const LimitRow& row = GetParam();
    buildPipe(static_cast<int32_t>(row.input.size()));
    // The level is spliced in as text, so the command's own parsing turns "-3.7" into the level;
    // only the two buffers are passed as arguments.
    const std::string command = std::string(row.className) + " -i %o -o %o -mode add -l " + row.level;
    make<ZQ_Effect>(command.c_str(), in, out);
    // 99 occurs in no expected output, so a sample left alone or added to shows up: 7 added to it
    // would give 106.
    fill(out->primary, Samples(row.input.size(), 99));
    EXPECT_THAT(blockOf(row.input), ElementsAreArray(row.output));
}

// The level -3.7 truncates to -3, so Gtzero raises -4 to -3 and passes -2. Ltzero at 1000 lowers
// 1001 to 1000 and passes 999.
INSTANTIATE_TEST_SUITE_P(
    Cases, OneSidedLimit,
    ::testing::Values(LimitRow{"GtzeroPassesThePositiveHalf", "ZQ_Effect_Gtzero", "0", {-5, 7}, {0, 7}},
                      LimitRow{"LtzeroPassesTheNegativeHalf", "ZQ_Effect_Ltzero", "0", {-5, 7}, {-5, 0}},
                      LimitRow{"GtzeroAtANegativeLevel",
                               "ZQ_Effect_Gtzero",
                               "-3.7",
                               {INT_MIN, -4, -3, -2, INT_MAX},
                               {-3, -3, -3, -2, INT_MAX}},
                      LimitRow{"LtzeroAtAPositiveLevel",
                               "ZQ_Effect_Ltzero",
                               "1000",
                               {INT_MIN, 999, 1000, 1001, INT_MAX},
                               {INT_MIN, 999, 1000, 1000, 1000}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LibraryTest, LimiterWorksInPlace) {
    buildPipe(4);
    // One buffer is both input and output, so the result is read from `in`; `blockOf` would return
    // the unused `out`.
    make<ZQ_Effect>("ZQ_Effect_Ltzero -i %o -o %o -l 2", in, in);
    fill(in->primary, {1, 2, 3, -4});
    pipe->process();
    EXPECT_THAT(primaryOf(in), ElementsAreArray({1, 2, 2, -4}));
}

TEST_F(LibraryTest, LimiterLevelTakesIntsAndTruncatedFloats) {
    auto* gt = make<ZQ_OneSidedLimiter>("ZQ_Effect_Gtzero");
    EXPECT_EQ(0, askInt("%o -l", gt));
    // One command sets the level and then asks for it. Truncation goes toward zero, giving -12
    // where rounding down would give -13.
    EXPECT_EQ(-12, askInt("%o -l %f -l", gt, -12.9));
    EXPECT_EQ(INT_MIN, askInt("%o -l %i -l", gt, INT_MIN));
    auto* lt = make<ZQ_OneSidedLimiter>("ZQ_Effect_Ltzero -l 77");
    EXPECT_EQ(77, askInt("%o -l", lt));
}

}  // namespace
