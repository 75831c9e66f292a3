// What the library effects refuse: values that are no number, and numbers whose arithmetic would leave
// 32 bits or make a filter unstable. Each refusal fails the command with a console line that names the
// option and says what it takes, and leaves the setting as it was.
#include <cmath>
#include <string>

#include "LibraryFixture.h"
#include "ZQ/Core/Interpreter.h"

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
        RefusalRow{"DistDriveAboveOne", "ZQ_Effect_Dist -d 0.5", "-d 1.01", "takes a drive from 0 to 1", "-d",
                   "0.250000"},
        RefusalRow{"DistDriveNegative", "ZQ_Effect_Dist -d 0.5", "-d -0.5", "takes a drive from 0 to 1", "-d",
                   "0.250000"},
        RefusalRow{"DistSoftnessAboveOne", "ZQ_Effect_Dist -s 0.25", "-s 3", "takes a softness from 0 to 1",
                   "-s", "0.250000"},
        RefusalRow{"DistSoftnessNegative", "ZQ_Effect_Dist -s 0.25", "-s -0.5",
                   "takes a softness from 0 to 1", "-s", "0.250000"},
        RefusalRow{"DistSpeedNoNumber", "ZQ_Effect_Dist -k 0.5", "-k inf", "takes a finite number", "-k",
                   "0.500000"},
        RefusalRow{"DistFlagsNoNumber", "ZQ_Effect_Dist -l 1", "-l nan", "32-bit range", "-l", "1"},
        RefusalRow{"DistSpeedNegative", "ZQ_Effect_Dist -k 0.5", "-k -0.1", "below 0 the bias runs away",
                   "-k", "0.500000"},
        RefusalRow{"AmpdetReleaseNegative", "ZQ_Effect_Ampdet -f2 10", "-f2 -1",
                   "below 0 the envelope runs away", "-f2", "10.000000"},
        RefusalRow{"AmpdetAttackNoNumber", "ZQ_Effect_Ampdet -f1 10", "-f1 nan", "takes a finite number",
                   "-f1", "10.000000"},
        RefusalRow{"AmpdetReleaseNoNumber", "ZQ_Effect_Ampdet -f2 10", "-f2 inf", "takes a finite number",
                   "-f2", "10.000000"},
        RefusalRow{"BapassQAboveOne", "ZQ_Effect_Bapass -q 0.5", "-q 1.5", "above 1 the filter is unstable",
                   "-q", "0.500000"},
        RefusalRow{"BapassQNegative", "ZQ_Effect_Bapass -q 0.5", "-q -0.5", "takes a q from 0 to 1", "-q",
                   "0.500000"},
        RefusalRow{"BapassBandTooHigh", "ZQ_Effect_Bapass -clock 44100 -q 0.5 -f 100", "-f 10000",
                   "too high or too wide for 32-bit coefficients", "-f", "100.000000"},
        RefusalRow{"BapassBandTooWide", "ZQ_Effect_Bapass -clock 44100 -q 0.5 -f 1000", "-q 0.01",
                   "too high or too wide for 32-bit coefficients", "-q", "0.500000"},
        RefusalRow{"BapassFrequencyNegative", "ZQ_Effect_Bapass -f 100", "-f -5",
                   "takes a frequency from 0 up", "-f", "100.000000"},
        RefusalRow{"BapassFrequencyNoNumber", "ZQ_Effect_Bapass -f 100", "-f nan", "takes a finite number",
                   "-f", "100.000000"},
        RefusalRow{"ExpHoldNoNumber", "ZQ_Gener_Exp -beg 0.5", "-beg nan", "takes a finite number", "-beg",
                   "0.500000"},
        RefusalRow{"ExpDecayNoNumber", "ZQ_Gener_Exp -time 0.5", "-time inf", "takes a finite number",
                   "-time", "0.500000"}),
    [](const auto& info) { return std::string(info.param.label); });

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
