// The two-operand effects: Oper on two signals and Koef on a signal and a constant, bit for bit.
#include <climits>
#include <cmath>
#include <string>

#include "LibraryFixture.h"
#include "ZQ/Effect/Koef.h"
#include "ZQ/Effect/Oper.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Checks the integer arithmetic of Oper and Koef at the edges: saturation, wrapping, rounding and
// division by zero. Most cases are table rows, run through a pipe just long enough for their
// samples: the effect is made with an operation or mode word, blockOf supplies the inputs, and the
// output must match exactly. Koef takes its second operand from a stored constant, and the two
// effects differ in how they add and divide, so each has its own table. The remaining tests cover
// block length, option queries and the scaling of -k.
constexpr int32_t kOne = 16777216;  // 1.0 as a factor with 24 fraction bits

struct OperationRow {
    const char* label;
    const char* operation;
    int32_t a;
    int32_t b;
    int32_t result;
};

// GoogleTest finds this overload by argument type and prints the label in failure messages instead
// of the raw bytes of the row.
void PrintTo(const OperationRow& row, std::ostream* os) { *os << row.label; }

// Becomes part of the test name, so labels must be unique within a suite and hold only letters,
// digits and underscores.
std::string labelOf(const ::testing::TestParamInfo<OperationRow>& info) { return info.param.label; }

class OperOperation : public LibraryTest, public ::testing::WithParamInterface<OperationRow> {};

TEST_P(OperOperation, GivesExactResult) {
    buildPipe(1);
    make<ZQ_Effect>("ZQ_Effect_Oper -i1 %o -i2 %o -o %o -oper %s", in, in2, out, GetParam().operation);
    EXPECT_THAT(blockOf({GetParam().a}, {GetParam().b}), ElementsAre(GetParam().result));
}

// Products are shifted right by 24 bits, rounding down, so -1 * 1 gives -1. Division first moves
// each operand one away from zero, with zero counting as positive, so the divisor is never 0: -5 /
// 0 becomes -6 * 2^24 / 1 = -100663296, and 0 / -1 becomes 2^24 / -2 = -8388608. Add and mul
// saturate, while sub wraps.
INSTANTIATE_TEST_SUITE_P(
    Cases, OperOperation,
    ::testing::Values(OperationRow{"AddSaturatesUp", "add", 2147483000, 1000, INT_MAX},
                      OperationRow{"AddSaturatesDown", "add", INT_MIN, -1, INT_MIN},
                      OperationRow{"AddWithinRange", "add", -7, 12, 5},
                      OperationRow{"SubWraps", "sub", INT_MIN, 1, INT_MAX},
                      OperationRow{"SubWrapsUp", "sub", INT_MAX, -1, INT_MIN},
                      OperationRow{"MulByOneGivesOperand", "mul", kOne, -123456789, -123456789},
                      OperationRow{"MulSaturatesUp", "mul", 1073741824, 1073741824, INT_MAX},
                      OperationRow{"MulSaturatesDown", "mul", 1073741824, -1073741824, INT_MIN},
                      OperationRow{"MulRoundsDown", "mul", -1, 1, -1},
                      OperationRow{"MulHalf", "mul", 1000, kOne / 2, 500},
                      OperationRow{"DivZeroByZero", "div", 0, 0, kOne},
                      OperationRow{"DivNegativeByZero", "div", -5, 0, -100663296},
                      OperationRow{"DivByOne", "div", 99, kOne - 1, 100},
                      OperationRow{"DivSaturatesPositive", "div", INT_MAX, 0, INT_MAX},
                      OperationRow{"DivSaturatesNegative", "div", INT_MIN, 0, INT_MIN},
                      OperationRow{"DivBothNegative", "div", -5, -1, 50331648},
                      OperationRow{"DivZeroByNegative", "div", 0, -1, -8388608}),
    labelOf);

class KoefOperation : public LibraryTest, public ::testing::WithParamInterface<OperationRow> {};

// Here b is the constant, set in code: -k cannot give every 32-bit word.
TEST_P(KoefOperation, GivesExactResult) {
    buildPipe(1);
    auto* koef = make<ZQ_Effect_Koef>("ZQ_Effect_Koef -i %o -o %o -oper %s", in, out, GetParam().operation);
    koef->constant = GetParam().b;
    EXPECT_THAT(blockOf({GetParam().a}), ElementsAre(GetParam().result));
}

// Unlike Oper, add wraps here: 2147483000 + 1000 - 2^32 = -2147483296. Division also moves
// operands away from zero, but zero counts as negative and becomes -1. So 0 / 5 is -2^24 / 6 =
// -2796202, truncated toward zero, 5 / 0 is 6 * 2^24 / -1 = -100663296, and 0 / 0 is -1 / -1,
// which gives 1.0.
INSTANTIATE_TEST_SUITE_P(
    Cases, KoefOperation,
    ::testing::Values(OperationRow{"AddWraps", "add", 2147483000, 1000, -2147483296},
                      OperationRow{"SubWraps", "sub", INT_MIN, 1, INT_MAX},
                      OperationRow{"MulByOne", "mul", -42, kOne, -42},
                      OperationRow{"MulSaturates", "mul", 1073741824, 1073741824, INT_MAX},
                      OperationRow{"DivZeroByPositiveIsNegative", "div", 0, 5, -2796202},
                      OperationRow{"DivPositiveByZeroIsNegative", "div", 5, 0, -100663296},
                      OperationRow{"DivZeroByZeroIsPositive", "div", 0, 0, kOne},
                      OperationRow{"DivNegativeByZeroIsPositive", "div", -5, 0, 100663296},
                      OperationRow{"DivSaturatesToPositive", "div", INT_MIN, 0, INT_MAX},
                      OperationRow{"DivSaturatesToNegative", "div", INT_MAX, 0, INT_MIN}),
    labelOf);

TEST_F(LibraryTest, OperRunsTheWholeBlockOfItsFirstInput) {
    buildPipe(4);
    make<ZQ_Effect>("ZQ_Effect_Oper -i1 %o -i2 %o -o %o -oper sub", in, in2, out);
    EXPECT_THAT(blockOf({10, 20, 30, 40}, {1, 2, 3, 4}), ElementsAre(9, 18, 27, 36));
    ASSERT_EQ(ZQ_OK, run("%o -bl 2", pipe));
    // Refilled after the block is cut to two samples, so the last two -1s show where the effect
    // stopped. The inputs still hold the first run's samples.
    fill(out->primary, {-1, -1, -1, -1});
    pipe->process();
    EXPECT_THAT(read(out->primary, 4), ElementsAre(9, 18, -1, -1));
}

// The saturated sum 2^31 - 1, -2^31, 5 combined with what the output holds: 100, -100, 7.
struct ModeRow {
    const char* mode;
    Samples output;
};

void PrintTo(const ModeRow& row, std::ostream* os) { *os << row.mode; }

class OperMode : public LibraryTest, public ::testing::WithParamInterface<ModeRow> {};

// The operation saturates first and the mode then combines with 32-bit wrapping: in "add", INT_MAX
// + 1 is held at INT_MAX, and adding the 100 already in the output wraps to INT_MIN + 99.
TEST_P(OperMode, CombinesTheSaturatedResultWithWrapping) {
    buildPipe(3);
    make<ZQ_Effect>("ZQ_Effect_Oper -i1 %o -i2 %o -o %o -mode %s", in, in2, out, GetParam().mode);
    fill(out->primary, {100, -100, 7});
    EXPECT_THAT(blockOf({INT_MAX, INT_MIN, 2}, {1, -1, 3}), ElementsAreArray(GetParam().output));
}

// The modes ending in n give the negated result of set, add and sub. In "sbn" that is the new
// result minus the held value: 5 - 7 = -2. Negating INT_MIN wraps back to INT_MIN, as the "stn"
// row shows.
INSTANTIATE_TEST_SUITE_P(Modes, OperMode,
                         ::testing::Values(ModeRow{"set", {INT_MAX, INT_MIN, 5}},
                                           ModeRow{"add", {INT_MIN + 99, INT_MAX - 99, 12}},
                                           ModeRow{"sub", {-INT_MAX + 100, INT_MAX - 99, 2}},
                                           ModeRow{"stn", {-INT_MAX, INT_MIN, -5}},
                                           ModeRow{"adn", {INT_MAX - 98, INT_MIN + 100, -12}},
                                           ModeRow{"sbn", {INT_MAX - 100, INT_MIN + 100, -2}}),
                         [](const auto& info) { return std::string(info.param.mode); });

TEST_F(LibraryTest, KoefHonoursTheModeToo) {
    buildPipe(2);
    make<ZQ_Effect>("ZQ_Effect_Koef -i %o -o %o -oper mul -k 63.5 -mode sbn", in, out);
    fill(out->primary, {1000, INT_MIN});
    // -k 63.5 stores 2^30, the factor 64.
    EXPECT_THAT(blockOf({10, 1}), ElementsAre(-360, INT_MIN + 64));
}

// An -oper with no value after it asks for the current word, so one command can set and then
// query. The effect keeps its operation between commands, so the order of these lines matters.
TEST_F(LibraryTest, OperationWordsAreCaseSensitive) {
    auto* oper = make<ZQ_Effect_Oper>("ZQ_Effect_Oper");
    EXPECT_STREQ("add", askText("%o -oper", oper));
    EXPECT_STREQ("mul", askText("%o -oper mul -oper", oper));
    EXPECT_STREQ("mul", askText("%o -oper Mul -oper", oper));
    EXPECT_STREQ("mul", askText("%o -oper %i -oper", oper, 3));
    EXPECT_STREQ("div", askText("%o -oper div -oper", oper));
    auto* koef = make<ZQ_Effect_Koef>("ZQ_Effect_Koef -oper sub");
    EXPECT_STREQ("sub", askText("%o -oper", koef));
    EXPECT_STREQ("sub", askText("%o -oper SUB -oper", koef));
}

TEST_F(LibraryTest, OperBuffersAreSetAndReported) {
    buildPipe(4);
    auto* oper = make<ZQ_Effect_Oper>("ZQ_Effect_Oper");
    EXPECT_EQ(nullptr, askObject("%o -i1", oper));
    EXPECT_EQ(in, askObject("%o -i1 %o -i1", oper, in));
    EXPECT_EQ(in2, askObject("%o -i2 %o -i2", oper, in2));
    EXPECT_EQ(out, askObject("%o -o %o -o", oper, out));
    // The effect must drop its pointer when the buffer goes, or the process call below would read
    // freed memory.
    destroy(in2);
    EXPECT_EQ(nullptr, askObject("%o -i2", oper));
    EXPECT_EQ(0, pipe->process());  // without its second input the effect skips its work
}

// -k v stores v * 2^31 / 127, truncated toward zero; the extremes that still fit in 32 bits.
struct ConstantRow {
    const char* label;
    double value;
    int32_t constant;
};

void PrintTo(const ConstantRow& row, std::ostream* os) { *os << row.label; }

class KoefConstant : public LibraryTest, public ::testing::WithParamInterface<ConstantRow> {};

TEST_P(KoefConstant, IsScaledAndReported) {
    // Starts from a nonzero constant, so that the row for 0.0 shows a real change. The query
    // answers with the scaled integer, not with the value given to -k.
    auto* koef = make<ZQ_Effect_Koef>("ZQ_Effect_Koef -k 2");
    EXPECT_EQ(GetParam().constant, askInt("%o -k %f -k", koef, GetParam().value));
    EXPECT_EQ(GetParam().constant, koef->constant.load());
}

// The value is rounded to float before scaling: 126.9 becomes 126.9000015, which gives 2145792741,
// where the exact decimal would give 2145792715. -127 lands exactly on -2^31, while +127 would be
// 2^31, one more than 32 bits hold.
INSTANTIATE_TEST_SUITE_P(Values, KoefConstant,
                         ::testing::Values(ConstantRow{"One", 1.0, 16909320},
                                           ConstantRow{"MinusOne", -1.0, -16909320},
                                           ConstantRow{"Zero", 0.0, 0},
                                           ConstantRow{"JustBelowTheTop", 126.9, 2145792741},
                                           ConstantRow{"Bottom", -127.0, INT_MIN}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(LibraryTest, KoefTakesIntsAndLiterals) {
    auto* koef = make<ZQ_Effect_Koef>("ZQ_Effect_Koef -k 1.0");
    EXPECT_EQ(16909320, askInt("%o -k", koef));
    EXPECT_EQ(-33818640, askInt("%o -k -2 -k", koef));
    // Here tripling the truncated constant for -2 is exact: -6 * 2^31 / 127 is about -101455920.4,
    // which truncates to -101455920. The dropped fractions are too small to add up to a whole
    // unit.
    EXPECT_EQ(-33818640 * 3, askInt("%o -k %i -k", koef, -6));
}

}  // namespace
