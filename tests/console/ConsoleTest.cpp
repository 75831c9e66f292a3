// The spcpp console as users run it: a real process fed a script on its standard input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/Program.h"

namespace {

using zq_test::ProgramRun;

// spcpp with `arguments`, its standard input holding `input`.
ProgramRun spcpp(const std::string& input, const std::vector<std::string>& arguments = {}) {
    // Each call starts a process of its own, so names and handles made in one script mean nothing
    // to the next.
    return zq_test::runProgram(SPCPP_PROGRAM, arguments, input);
}

// Splits at each '\n' and drops that character. A blank line stays as an empty string, so "a\n\nb"
// gives "a", "" and "b", while "a\n" gives just "a" because the empty rest is not added. A '\r' is
// kept, so a stray one in the output would fail the whole-line matches below.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            out.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

// The capital digits matter: a handle printed in lower case would not match. The null object's
// "0x0" does match, so this pattern alone does not prove that an object was made.
const std::string kHandle = "0x[0-9A-F]+";

// Six lines go in and three come out: the comment, the empty line and the line of spaces answer
// nothing and are no failures. An option followed by a value sets it and the same option bare asks
// for it, so "-l 256 -l" prints the new object's handle and then 256. The "\r\n" line checks that
// the carriage return does not stick to the last option.
TEST(Console, AnswersEachCommandOnItsOwnLine) {
    const ProgramRun run = spcpp(
        "# a comment\n"
        "\n"
        "ZQ_Buffer -l 256 -l\n"
        "   \n"
        "ZQ_Effect_Hipass -clock 44100 -f 1000 -f\r\n"
        "ZQ_Effect_Lopass -mode adn -mode -clock 44100.7 -clock\n");
    EXPECT_EQ(run.exitCode, 0);
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 3u) << run.out;
    EXPECT_TRUE(std::regex_match(out[0], std::regex(kHandle + " 256"))) << out[0];
    EXPECT_TRUE(std::regex_match(out[1], std::regex(kHandle + " 1000"))) << out[1];
    // The clock is kept as a whole number: 44100.7 loses its fraction, where rounding would have
    // given 44101.
    EXPECT_TRUE(std::regex_match(out[2], std::regex(kHandle + " adn 44100"))) << out[2];
}

// The last command succeeds, yet the exit code is 1: one failure anywhere in the script is enough.
// The five lines are one for the unknown command, three for the bad option (the command, the
// option, the handle) and one for the good buffer.
TEST(Console, ReportsFailuresAndGoesOn) {
    const ProgramRun run = spcpp(
        "ZQ_Nothing -x\n"
        "ZQ_Buffer -q 5\n"
        "ZQ_Buffer -l 4 -l\n");
    EXPECT_EQ(run.exitCode, 1);
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 5u) << run.out;
    EXPECT_EQ(out[0], "spcpp: command 'ZQ_Nothing -x' not found");
    EXPECT_EQ(out[1], "spcpp: ZQ_Buffer -q 5");
    EXPECT_EQ(out[2], "spcpp: param 'q 5' not found");
    // The buffer made before the failing option still exists, and its handle is shown.
    EXPECT_TRUE(std::regex_match(out[3], std::regex(kHandle))) << out[3];
    EXPECT_TRUE(std::regex_match(out[4], std::regex(kHandle + " 4"))) << out[4];
}

TEST(Console, NamesStandForHandlesAndDeletedOnesAreRefused) {
    const ProgramRun run = spcpp(
        "b = ZQ_Buffer -l 8\n"
        "ZQ_Buffer $b -l\n"
        "ZQ_Buffer $b -delete\n"
        "ZQ_Buffer $b -l\n"
        "ZQ_Buffer $nobody -l\n"
        "x = ZQ_Buffer -nope\n");
    EXPECT_EQ(run.exitCode, 1);
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 7u) << run.out;
    const std::string handle = out[0];
    EXPECT_TRUE(std::regex_match(handle, std::regex(kHandle)));
    EXPECT_EQ(out[1], "8");
    EXPECT_EQ(out[2], "spcpp: line 4: '$b' names an object that was deleted");
    EXPECT_EQ(out[3], "spcpp: line 5: '$nobody' names no object");
    EXPECT_EQ(out[4], "spcpp: ZQ_Buffer -nope");
    EXPECT_EQ(out[5], "spcpp: param 'nope' not found");
    EXPECT_TRUE(std::regex_match(out[6], std::regex(kHandle)));  // made before the failure, so named
}

// A new object often takes the address of one just deleted (the sanitizer's quarantine hides this,
// the plain build shows it): the old name must not reach the new object, through any of its uses.
TEST(Console, ANameDoesNotPassToAnObjectMadeWhereItsOwnWas) {
    struct Case {
        const char* use;      // a command with $old in it
        const char* refusal;  // what the console answers
    };
    // The name is tried as the object to delete, as the object to change, as an option's value and
    // as the source of another name.
    const Case cases[] = {
        {"ZQ_Buffer $old -delete", "spcpp: line 4: '$old' names an object that was deleted"},
        {"ZQ_Buffer $old -l 64", "spcpp: line 4: '$old' names an object that was deleted"},
        {"ZQ_Effect_Copy -i $old", "spcpp: line 4: '$old' names an object that was deleted"},
        {"alias = ZQ_Buffer $old -l", "spcpp: line 4: '$old' names an object that was deleted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use);
        const ProgramRun run = spcpp(std::string("old = ZQ_Buffer -l 8\n"
                                                 "ZQ_Buffer $old -delete\n"
                                                 "new = ZQ_Buffer -l 8\n") +
                                     c.use + "\nZQ_Buffer $new -l\n");
        EXPECT_EQ(run.exitCode, 1);
        const auto out = lines(run.out);
        ASSERT_EQ(out.size(), 4u) << run.out;  // two handles, the refusal, the new buffer's length
        EXPECT_EQ(out[2], c.refusal);
        // Had "-l 64" reached the new buffer this would read 64, and had "-delete" reached it,
        // $new would be refused.
        EXPECT_EQ(out[3], "8") << "the new buffer is untouched";
    }
}

TEST(Console, ANameKeepsTheObjectMadeOrElseTheLastObjectAnswered) {
    const ProgramRun run = spcpp(
        "ZQ_Soundpipe -b\n"
        "first = ZQ_Effect_Zero -on\n"
        "last = ZQ_Effect_Hipass\n"
        "next = ZQ_Effect $first -on -before -mode\n"  // answers an int, the effect after it, a word
        "ZQ_Effect_Hipass $next -f 250 -f\n"
        "none = ZQ_Effect $last -before\n"  // the last effect answers the null object
        "count = ZQ_Effect $first -on\n");
    EXPECT_EQ(run.exitCode, 1);
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 9u) << run.out;
    EXPECT_EQ(out[3], "1 " + out[2] + " set");
    EXPECT_EQ(out[4], "250");  // $next is the high-pass that follows the first effect
    EXPECT_EQ(out[5], "0x0");
    EXPECT_EQ(out[6], "spcpp: line 6: 'none' made no object to name and answered none");
    EXPECT_EQ(out[7], "1");
    EXPECT_EQ(out[8], "spcpp: line 7: 'count' made no object to name and answered none");
}

// Checks that the process gets to its own exit and that the expected complaints are somewhere in
// the output, not their order or number.
TEST(Console, HostileInputNeverCrashesIt) {
    std::string input;
    input += std::string(70000, 'A') + "\n";                      // longer than a line may be
    input += "ZQ_Buffer -t \xC3\xA9\xFF\x80 -l 3 -l\n";           // bytes above 127
    input += "ZQ_Buffer  -l\nZQ_Buffer -l  \n%\n%%\n%o -l\n-\n";  // empty words, lone '%', placeholders
    input += "ZQ_Buffer 0xFFFFFFFFFFFFFFFF -l\nZQ_Effect_Copy -i 0x10 -o 0x20\n";
    input += "ZQ_Soundpipe current\nZQ_Effect -on 1\nZQ_Buffer -l 2147483647 -l\n";
    // The length is given because a plain literal would end at the NUL; the 19 bytes run through
    // the final "-l".
    input += std::string("ZQ_Buffer -t a\0b -l", 19) + "\n";
    const ProgramRun run = spcpp(input);
    EXPECT_EQ(run.exitCode, 1);  // exited normally, with failures reported
    EXPECT_THAT(run.out, testing::HasSubstr("spcpp: line 1 is longer than 65536 bytes and was not run"));
    EXPECT_THAT(run.out, testing::HasSubstr("spcpp: no argument left for '%o'"));
    EXPECT_THAT(run.out, testing::HasSubstr("spcpp: object '0xFFFFFFFFFFFFFFFF' not found"));
    EXPECT_THAT(run.out, testing::HasSubstr("spcpp: object '0x10' not found"));
    EXPECT_THAT(run.out, testing::HasSubstr("spcpp: class 'ZQ_Soundpipe' made no object"));
    EXPECT_THAT(run.out, testing::HasSubstr("spcpp: class 'ZQ_Effect' cannot be created"));
    // The newline in the pattern ends the number, so 30 would not pass for 3. It shows that the
    // line with bytes above 127 ran to its last option.
    EXPECT_TRUE(std::regex_search(run.out, std::regex(kHandle + " 3\n"))) << run.out;
}

TEST(Console, ALineWithANulByteIsReportedAndNotRun) {
    // The 43 bytes are 25 for the first line and 18 for the second, newlines included; a wrong
    // count would cut the script or read past the literal.
    const ProgramRun run = spcpp(std::string("ZQ_Buffer -t a\0b -l 3 -l\nZQ_Buffer -l 4 -l\n", 43));
    EXPECT_EQ(run.exitCode, 1);
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 2u) << run.out;
    EXPECT_EQ(out[0], "spcpp: line 1 holds a NUL byte and was not run");
    EXPECT_TRUE(std::regex_match(out[1], std::regex(kHandle + " 4"))) << out[1];
}

// A text is a single word, so "Cutoff frequency" leaves "frequency" to be read as an option and
// fail. The second buffer is made between setting the first one's text and asking for it again, to
// show that later commands do not disturb it.
TEST(Console, TextsEndWithTheirWordAndLiveWithTheirObject) {
    const ProgramRun run = spcpp(
        "b = ZQ_Buffer -t abc -l 5 -t\n"
        "ZQ_Buffer -l 1\n"
        "ZQ_Buffer $b -t -l\n"
        "ZQ_Buffer $b -t second -t\n"
        "ZQ_Buffer $b -delete\n"
        "ZQ_Buffer -t Cutoff frequency\n");
    EXPECT_EQ(run.exitCode, 1);
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 7u) << run.out;
    EXPECT_TRUE(std::regex_match(out[0], std::regex(kHandle + " abc"))) << out[0];
    EXPECT_EQ(out[2], "abc 5");
    EXPECT_EQ(out[3], "second");
    EXPECT_EQ(out[4], "spcpp: ZQ_Buffer -t Cutoff frequency");
    EXPECT_EQ(out[5], "spcpp: 'frequency' is not an option: options begin with '-'");
}

TEST(Console, RunsTheDemonstrationScript) {
    // The script comes as a file argument here, with nothing on standard input.
    const ProgramRun run = spcpp("", {QORV_DEMO_SCRIPT});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_THAT(run.out, testing::Not(testing::HasSubstr("spcpp:")));
    const auto out = lines(run.out);
    // The report names the buffers, the order of the effects and the filter's settings.
    EXPECT_THAT(out, testing::Contains("buf_i 512"));
    EXPECT_THAT(out, testing::Contains("lpf_buffer 512"));
    EXPECT_THAT(out, testing::Contains("buf_o 512"));
    EXPECT_THAT(out, testing::Contains(testing::MatchesRegex(kHandle + " " + kHandle + " 44100 1500")));
    EXPECT_THAT(out, testing::Contains("0x0 set 1"));  // the last effect has none after it
}

TEST(Console, PictureWidgetsFindTheProductsArt) {
    const ProgramRun run = spcpp(
        "logo = ZQ_Wid_Pic -l 20 -t 8 -res webmark\n"
        "ZQ_Wid $logo -l -t -w -h\n"
        "ZQ_Wid_Knob -res big -mn 20 -mx 20000 -val 20000 -val\n");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.errors;
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 3u) << run.out;
    // The script sets only 20 and 8. The 160 and 30 come with the picture, so they show that the
    // art was found and loaded.
    EXPECT_EQ(out[1], "20 8 160 30");
    EXPECT_TRUE(std::regex_match(out[2], std::regex(kHandle + " 20000.000000"))) << out[2];
}

TEST(Console, MissingFileFailsClearly) {
    const ProgramRun run = spcpp("", {"/nonexistent/script.spc"});
    EXPECT_EQ(run.exitCode, 1);
    // The whole output is compared, so the message must be on standard output with nothing before
    // or after it.
    EXPECT_EQ(run.out, "spcpp: cannot open '/nonexistent/script.spc'\n");
}

}  // namespace
