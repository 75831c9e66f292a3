// The demonstration, run as users run it on a machine without sound card or display.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/cfuncs/TestSupport.h"
#include "tests/host/SoundFixtures.h"
#include "tests/support/Environment.h"
#include "tests/support/Program.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using namespace qorv_test;
using zq_test::ProgramRun;

// The change in dB that the report gives on the line that starts with `row`.
double reportedChange(const std::string& report, const std::string& row) {
    std::smatch match;
    // The row goes into the pattern unescaped, so the plus in "rumble +40 Hz" is a quantifier: one
    // or more spaces, then "40 Hz". The captured number needs a sign and exactly one decimal, so
    // an unchanged level matches as "+0.0" or "-0.0", not as "0.0".
    const std::regex line("  " + row + R"([^\n]*dBFS[^\n]*dBFS +([-+][0-9]+\.[0-9]) dB\n)");
    // 999.0 lies far outside every tolerance used below, so a missing or reshaped line fails the
    // comparison.
    return std::regex_search(report, match, line) ? std::stod(match[1]) : 999.0;
}

// A failed ASSERT here leaves only this helper, and the calling test goes on.
void expectDemoFiles(const fs::path& folder) {
    const Sound input = readSound(folder / "demo-input.wav"), output = readSound(folder / "demo-output.wav");
    ASSERT_TRUE(input.readable && output.readable) << folder;
    EXPECT_EQ(input.info.samplerate, 48000);
    EXPECT_EQ(output.info.samplerate, 48000);
    EXPECT_EQ(output.info.channels, 2);
    EXPECT_EQ(output.info.frames, input.info.frames);
    // At 48000 Hz this is at least two seconds of sound.
    EXPECT_GE(input.info.frames, 2 * 48000);
    // The whole listing is compared, so a stray or temporary file left in the folder fails too.
    EXPECT_EQ(listing(folder), (std::set<std::string>{"demo-input.wav", "demo-output.wav"}));
}

TEST(QorvDemo, ShowsTheRumbleCutAndTheVoiceKept) {
    ScratchFolder scratch;
    // This subfolder does not exist yet, so the program has to make it.
    const fs::path folder = scratch.path() / "demo";
    const ProgramRun run = qorv({"--demo", folder});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_THAT(run.out, HasSubstr(folder.string()));
    EXPECT_THAT(run.out, HasSubstr("1500 knob units = 129.6 Hz"));
    // A first-order filter at 129.6 Hz: 40 Hz loses 10.6 dB, the voice band (400 Hz and up) little.
    EXPECT_NEAR(reportedChange(run.out, "rumble +40 Hz"), -10.6, 0.2) << run.out;
    // The tolerance lets the voice band lose up to 0.4 dB but not gain.
    EXPECT_NEAR(reportedChange(run.out, "voice band"), -0.2, 0.2) << run.out;
    EXPECT_LE(std::count(run.out.begin(), run.out.end(), '\n'), 8) << run.out;
    expectDemoFiles(folder);
}

TEST(QorvDemo, FollowsTheKnobAndTheSwitch) {
    struct Case {
        std::vector<std::string> options;
        std::string cutoff;
        double rumbleChange;
    };
    // The first two cases reach the same knob position, once in knob units and once in hertz. Far
    // below a first-order cutoff the loss is about 20 log10(40 / 1261.3), which is -30.0 dB.
    // Switched off, the level must stay as it was.
    const Case cases[] = {
        {{"--frequency", "5000"}, "5000 knob units = 1261.3 Hz", -30.0},
        {{"--cutoff", "1261.3"}, "5000 knob units = 1261.3 Hz", -30.0},
        {{"--off"}, "(the effect is switched off)", 0.0},
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        std::vector<std::string> arguments{"--demo", scratch.path()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramRun run = qorv(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_THAT(run.out, HasSubstr(c.cutoff));
        EXPECT_NEAR(reportedChange(run.out, "rumble +40 Hz"), c.rumbleChange, 0.2) << run.out;
        expectDemoFiles(scratch.path());
    }
}

TEST(QorvDemo, RunsWithoutAFolderInAFreshOneUnderTmpdir) {
    ScratchFolder scratch;
    zq_test::SavedEnvironment saved{"TMPDIR"};
    setenv("TMPDIR", scratch.path().c_str(), 1);
    const ProgramRun run = qorv({"--demo"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    const std::set<std::string> made = listing(scratch.path());
    // This has to stop the test when the set is empty, because the next line dereferences its
    // first element.
    ASSERT_EQ(made.size(), 1u);
    const std::string name = *made.begin();
    EXPECT_TRUE(std::regex_match(name, std::regex("qorv-demo-[A-Za-z0-9]{6}"))) << name;
    EXPECT_THAT(run.out, HasSubstr((scratch.path() / name).string()));
    expectDemoFiles(scratch.path() / name);
}

TEST(QorvDemo, RefusesAFolderThatIsAFile) {
    ScratchFolder scratch;
    const fs::path notFolder = scratch.path() / "notes";
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the program starts.
    std::ofstream(notFolder) << "words";
    const ProgramRun run = qorv({"--demo", notFolder});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.errors, HasSubstr("cannot use the folder '" + notFolder.string() + "'"));
    // The refusal must also leave the file's content untouched.
    EXPECT_EQ(zq_test::slurp(notFolder), "words");
}

}  // namespace
