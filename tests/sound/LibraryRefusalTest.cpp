// What the library effects refuse: values that are no number, and numbers whose arithmetic would leave
// 32 bits or make a filter unstable. Each refusal fails the command with a console line that names the
// option and says what it takes, and leaves the setting as it was.
#include <cmath>
#include <string>

#include "LibraryFixture.h"
#include "ZQ/Core/Interpreter.h"
#include "ZQ/Effect/Ampdet.h"
#include "ZQ/Effect/Bapass.h"
#include "ZQ/Effect/Dist.h"

namespace {

using ::testing::HasSubstr;

struct RefusalRow {
    const char* label;
    const char* made;     // the command that makes the effect
    const char* refused;  // options after its handle
    const char* says;     // part of the console's second line
    const char* query;    // the option to ask afterwards
    const char* answer;   // its unchanged answer, as the console prints it
};

void PrintTo(const RefusalRow& row, std::ostream* os) { *os << row.label; }

class LibraryRefusal : public LibraryTest, public ::testing::WithParamInterface<RefusalRow> {
protected:
    // The answer of a query as the console shows it.
    std::string answerOf(ZQ_Effect* effect, const std::string& options) {
        std::string text = "%o " + options;
        char result[256];
        int capacity = sizeof result;
        ZQ_ArgumentList arguments{static_cast<const void*>(effect)};
        EXPECT_EQ(ZQ_OK, ZQ_execute(ZQ_RESULT_TEXT, text.data(), result, &capacity, arguments));
        return std::string(result, capacity);
    }
};

TEST_P(LibraryRefusal, FailsTheCommandAndKeepsTheSetting) {
    const RefusalRow& row = GetParam();
    auto* effect = make<ZQ_Effect>(row.made);
    const std::string before = answerOf(effect, row.query);
    EXPECT_EQ(row.answer, before);

    testing::internal::CaptureStdout();
    const ZQ_result code = run((std::string("%o ") + row.refused).c_str(), effect);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ZQ_ERROR_COMMAND_NOT_PARAM, code);
    const std::string option = std::string(row.refused + 1, std::string(row.refused).find(' ') - 1);
    EXPECT_THAT(said, HasSubstr("param '" + option + "': "));
    EXPECT_THAT(said, HasSubstr(row.says));
    EXPECT_EQ(before, answerOf(effect, row.query));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryRefusal,
    ::testing::Values(
        RefusalRow{"KoefConstantAtTheTop", "ZQ_Effect_Koef -k 2", "-k 127", "from -127 to below 127", "-k",
                   "33818640"},
        RefusalRow{"KoefConstantBelowTheBottom", "ZQ_Effect_Koef -k 2", "-k -127.5", "from -127 to below 127",
                   "-k", "33818640"},
        RefusalRow{"KoefConstantHuge", "ZQ_Effect_Koef -k 2", "-k 1e30", "fits in 32 bits", "-k", "33818640"},
        RefusalRow{"KoefConstantNoNumber", "ZQ_Effect_Koef -k 2", "-k nan", "takes a finite number", "-k",
                   "33818640"},
        RefusalRow{"KoefConstantText", "ZQ_Effect_Koef -k 2", "-k big", "takes a finite number", "-k",
                   "33818640"},
        RefusalRow{"GtzeroLevelBeyond32Bits", "ZQ_Effect_Gtzero -l 5", "-l 1e30", "32-bit range", "-l", "5"},
        RefusalRow{"LtzeroLevelNoNumber", "ZQ_Effect_Ltzero -l 5", "-l nan", "32-bit range", "-l", "5"},
        RefusalRow{"DistDriveAboveOne", "ZQ_Effect_Dist -d 0.5", "-d 1.01", "takes a drive from -1 to 1",
                   "-d", "0.250000"},
        RefusalRow{"DistDriveBelowMinusOne", "ZQ_Effect_Dist -d 0.5", "-d -1.01",
                   "takes a drive from -1 to 1", "-d", "0.250000"},
        RefusalRow{"DistSoftnessOverflowingTheKnee", "ZQ_Effect_Dist -d 1 -s 0.25", "-s 2",
                   "knee (drive times softness) overflow", "-s", "0.250000"},
        RefusalRow{"DistNegativeSoftnessOverflowingTheKnee", "ZQ_Effect_Dist -d 1 -s 0.25", "-s -2.5",
                   "knee (drive times softness) overflow", "-s", "0.250000"},
        RefusalRow{"DistDriveOverflowingTheKnee", "ZQ_Effect_Dist -s 3 -d 0.5", "-d 1",
                   "knee (drive times softness) overflow", "-d", "0.250000"},
        RefusalRow{"DistSpeedNoNumber", "ZQ_Effect_Dist -k 0.5", "-k inf", "takes a finite number", "-k",
                   "0.500000"},
        RefusalRow{"DistFlagsNoNumber", "ZQ_Effect_Dist -l 1", "-l nan", "32-bit range", "-l", "1"},
        RefusalRow{"AmpdetReleaseRunningAway", "ZQ_Effect_Ampdet -clock 48000 -f2 10", "-f2 -1",
                   "makes the envelope run away at this clock", "-f2", "10.000000"},
        RefusalRow{"AmpdetClockMakingTheAttackRunAway", "ZQ_Effect_Ampdet -clock 8000 -f1 -2000",
                   "-clock 48000", "makes the envelope run away at this clock", "-clock", "8000"},
        RefusalRow{"AmpdetAttackNoNumber", "ZQ_Effect_Ampdet -f1 10", "-f1 nan", "takes a finite number",
                   "-f1", "10.000000"},
        RefusalRow{"AmpdetReleaseNoNumber", "ZQ_Effect_Ampdet -f2 10", "-f2 inf", "takes a finite number",
                   "-f2", "10.000000"},
        RefusalRow{"BapassQAboveOne", "ZQ_Effect_Bapass -q 0.5", "-q 1.5", "beyond, the filter is unstable",
                   "-q", "0.500000"},
        RefusalRow{"BapassQBelowMinusOne", "ZQ_Effect_Bapass -q 0.5", "-q -1.5", "takes a q from -1 to 1",
                   "-q", "0.500000"},
        RefusalRow{"BapassBandTooHigh", "ZQ_Effect_Bapass -clock 44100 -q 0.5 -f 100", "-f 10000",
                   "too high or too wide for 32-bit coefficients", "-f", "100.000000"},
        RefusalRow{"BapassBandTooWide", "ZQ_Effect_Bapass -clock 44100 -q 0.5 -f 1000", "-q 0.01",
                   "too high or too wide for 32-bit coefficients", "-q", "0.500000"},
        RefusalRow{"BapassClockTooLowForTheBand", "ZQ_Effect_Bapass -f 5000 -q 0.9 -clock 48000",
                   "-clock 8000", "too high or too wide for 32-bit coefficients", "-f", "5000.000000"},
        RefusalRow{"BapassNegativeFrequencyWithAPositiveQ", "ZQ_Effect_Bapass -q 0.5 -f 100", "-f -5",
                   "f and q need the same sign", "-f", "100.000000"},
        RefusalRow{"BapassNegativeQWithAPositiveFrequency", "ZQ_Effect_Bapass -f 1000 -q 0.5", "-q -0.5",
                   "f and q need the same sign", "-q", "0.500000"},
        RefusalRow{"BapassFrequencyNoNumber", "ZQ_Effect_Bapass -f 100", "-f nan", "takes a finite number",
                   "-f", "100.000000"},
        RefusalRow{"ExpHoldNoNumber", "ZQ_Gener_Exp -beg 0.5", "-beg nan", "takes a finite number", "-beg",
                   "0.500000"},
        RefusalRow{"ExpDecayNoNumber", "ZQ_Gener_Exp -time 0.5", "-time inf", "takes a finite number",
                   "-time", "0.500000"}),
    [](const auto& info) { return std::string(info.param.label); });

// Values outside the usual range whose results are defined and stay within 32 bits and stable are
// taken, with the derived fields that the formulas give.
TEST_F(LibraryTest, DefinedValuesOutsideTheUsualRangeAreTaken) {
    buildPipe(64);
    struct Case {
        const char* made;
        int32_t (*field)(ZQ_Effect*);
        int32_t expected;
    };
    const Case cases[] = {
        // A negative drive: E = d (1 - s) and H = (d - E) / 2, both negative.
        {"ZQ_Effect_Dist -i %o -o %o -d -0.5",
         [](ZQ_Effect* e) { return static_cast<ZQ_Effect_Dist*>(e)->threshold.load(); }, -134217728},
        {"ZQ_Effect_Dist -i %o -o %o -d -0.5",
         [](ZQ_Effect* e) { return static_cast<ZQ_Effect_Dist*>(e)->knee.load(); }, -67108864},
        // A softness between 1 and 2 makes the threshold negative and the knee wider than the drive.
        {"ZQ_Effect_Dist -i %o -o %o -s 1.5",
         [](ZQ_Effect* e) { return static_cast<ZQ_Effect_Dist*>(e)->threshold.load(); }, -8388608},
        {"ZQ_Effect_Dist -i %o -o %o -s 1.5",
         [](ZQ_Effect* e) { return static_cast<ZQ_Effect_Dist*>(e)->knee.load(); }, 12582912},
        {"ZQ_Effect_Dist -i %o -o %o -d 1 -s 1.99",
         [](ZQ_Effect* e) { return static_cast<ZQ_Effect_Dist*>(e)->knee.load(); }, 534186560},
        // A negative speed: K = speed x 48000 / clock x (2^31 - 1).
        {"ZQ_Effect_Dist -i %o -o %o -clock 48000 -k -0.5",
         [](ZQ_Effect* e) { return static_cast<ZQ_Effect_Dist*>(e)->biasRate.load(); }, -1073741823},
        // Below -clock / (2 pi) the factor passes 1 and is held at its end: the envelope follows at once.
        {"ZQ_Effect_Ampdet -i %o -o %o -clock 48000 -f1 -10000",
         [](ZQ_Effect* e) { return static_cast<ZQ_Effect_Ampdet*>(e)->attack.load(); }, 2147483647},
        {"ZQ_Effect_Ampdet -i %o -o %o -f2 -10000 -clock 48000",
         [](ZQ_Effect* e) { return static_cast<ZQ_Effect_Ampdet*>(e)->release.load(); }, 2147483647},
        // A negative frequency with a negative q is the band of their sizes: the reference coefficients.
        {"ZQ_Effect_Bapass -i %o -o %o -clock 44100 -q -0.5 -f -1000",
         [](ZQ_Effect* e) { return static_cast<ZQ_Effect_Bapass*>(e)->c0.load(); }, 227011923},
        {"ZQ_Effect_Bapass -i %o -o %o -f -1000 -q -0.5 -clock 44100",
         [](ZQ_Effect* e) { return static_cast<ZQ_Effect_Bapass*>(e)->c1.load(); }, 414639745},
        {"ZQ_Effect_Bapass -i %o -o %o -clock 44100 -f -1000 -q -0.5",
         [](ZQ_Effect* e) { return static_cast<ZQ_Effect_Bapass*>(e)->c2.load(); }, 207319872},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        auto* effect = make<ZQ_Effect>(c.made, in, out);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(c.field(effect), c.expected);
        // Full-scale input of both signs runs through without leaving defined arithmetic (the
        // sanitizer build checks that).
        Samples loud(64);
        for (std::size_t i = 0; i < loud.size(); ++i)
            loud[i] = (i % 3 == 0 ? INT32_MIN : INT32_MAX / static_cast<int32_t>(i + 1));
        blockOf(loud);
    }
}

// Floats that are no number, given as values rather than words, are refused alike.
TEST_F(LibraryTest, NoNumberFloatsAreRefused) {
    const char* const options[] = {
        "ZQ_Effect_Koef %o -k %f",   "ZQ_Effect_Dist %o -d %f",    "ZQ_Effect_Dist %o -s %f",
        "ZQ_Effect_Dist %o -k %f",   "ZQ_Effect_Ampdet %o -f1 %f", "ZQ_Effect_Bapass %o -q %f",
        "ZQ_Effect_Bapass %o -f %f", "ZQ_Gener_Exp %o -beg %f",    "ZQ_Gener_Exp %o -time %f"};
    for (const char* option : options) {
        const std::string className(option, std::string(option).find(' '));
        auto* effect = make<ZQ_Effect>(className.c_str());
        for (const double bad :
             {static_cast<double>(NAN), static_cast<double>(INFINITY), -static_cast<double>(INFINITY)}) {
            testing::internal::CaptureStdout();
            EXPECT_EQ(ZQ_ERROR_COMMAND_NOT_PARAM, run(option, effect, bad)) << option << " " << bad;
            EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("takes a finite number"));
        }
    }
}

// A refusal stops the command at its word: what came before stays set and nothing after runs.
TEST_F(LibraryTest, RefusalStopsTheCommandThere) {
    auto* dist = make<ZQ_Effect>("ZQ_Effect_Dist");
    testing::internal::CaptureStdout();
    EXPECT_NE(ZQ_OK, run("%o -s 0.25 -d 2 -l 1", dist));
    testing::internal::GetCapturedStdout();
    float softness = 0;
    int32_t flags = -1;
    ASSERT_EQ(ZQ_OK, run("%o -s -l", dist, &softness, &flags));
    EXPECT_FLOAT_EQ(0.25f, softness);
    EXPECT_EQ(0, flags);
}

}  // namespace
