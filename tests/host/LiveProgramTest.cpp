// qorv --list and qorv --live as a user runs them, against a private dummy JACK server and ALSA on the
// test's own file PCMs.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/rts/AlsaFixture.h"
#include "tests/rts/JackServer.h"
#include "tests/support/Program.h"
#include "tests/support/RunningProgram.h"

namespace {

using zq_test::JackServer;
using zq_test::RunningProgram;
using zq_test::TestClient;
using zq_test::waitFor;

// Judges the built program from outside, by exit status and printed text. The fixture starts a
// server for each test and sets the variables that lead the program to it, so SetUp must finish
// before any run begins. A one-shot run is collected whole and then compared. A live run is
// followed by waiting for its text, and ended by a signal or by the loss of its server.
class LiveProgram : public testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here also keeps the test body from running, so no test goes on
        // without its server.
        ASSERT_TRUE(server.ready()) << server.problem();
        // JACK clients that name no server take this one; the last argument replaces a value
        // already set.
        setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);
        // ALSA looks for the user's .asoundrc under HOME.
        setenv("HOME", alsa_test::configFolder().c_str(), 1);
        setenv("ZQ_ALSA_PCM", "duplex", 1);
        writeCaptureFile();
    }
    // The ALSA configuration's capture file: a second of 32-bit stereo.
    static void writeCaptureFile() {
        // 48000 frames of 2 samples of 4 bytes make 384000 bytes. With every byte 1 a sample is
        // 0x01010101, quiet but not silent, in either byte order.
        const std::vector<char> bytes(48000 * 2 * 4, 1);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a program opens it.
        std::ofstream(alsa_test::configFolder() / "in.raw", std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Declared before the server, so it is built before SetUp changes the variables and destroyed
    // after the server is gone.
    zq_test::SavedEnvironment environment{"JACK_DEFAULT_SERVER", "HOME", "ZQ_ALSA_PCM"};
    JackServer server{JackServer::uniqueName("program"), {48000, 480, 2, 2}};
};

TEST_F(LiveProgram, ListsTheDriversInMenuOrder) {
    const zq_test::ProgramRun run = zq_test::runProgram(QORV_PROGRAM, {"--list"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // Only the beginning is compared: it fixes the driver order and JACK's entry, and leaves open
    // what follows ALSA's second mode.
    EXPECT_TRUE(
        run.out.starts_with("JACK\n"
                            "  mode 1:  48.0 kHz, 32 bit, stereo, 480 frames a block\n"
                            "  input 1: system:capture_1\n"
                            "  input 2: system:capture_2\n"
                            "ALSA\n"
                            "  mode 1:  48.0 kHz, 32 bit, quadro, 480 frames a block\n"
                            "  mode 2:  48.0 kHz, 32 bit, stereo, 480 frames a block\n"))
        << run.out;
    EXPECT_NE(run.out.find("  input 2: Right\n"), std::string::npos) << run.out;
}

TEST_F(LiveProgram, PlaysUntilSigtermAndReportsTheLevelsEverySecond) {
    TestClient feeder{server.name(), "zqfeed", true, 0};
    ASSERT_TRUE(feeder.ready());
    RunningProgram live({QORV_PROGRAM, "--live", "--frequency", "5000", "--off"});
    // The start text is printed by the time this line appears, so the searches below need no
    // waiting of their own.
    ASSERT_TRUE(live.waitForText("Ctrl+C stops.\n")) << live.seen;
    EXPECT_NE(live.seen.find("Driver: JACK\nMode 1:  48.0 kHz, 32 bit, stereo, 480 frames a block\n"),
              std::string::npos)
        << live.seen;
    EXPECT_NE(live.seen.find("Effect: 1. system:capture_1, input connected, cutoff"), std::string::npos);
    EXPECT_NE(live.seen.find("(knob 5000.0 units), switched off\n"), std::string::npos) << live.seen;
    // The port belongs to the running program, so it can be connected only after the start. Half
    // of full scale is 20 log10(0.5) = -6.02 dB, printed as -6.0.
    ASSERT_TRUE(feeder.feedInto("qorv:in_1"));
    // The counting signal peaks at 4096 / 8192, half of full scale; switched off, the effect passes it.
    ASSERT_TRUE(live.waitForText("in   -6.0 dBFS   out   -6.0 dBFS   xruns ", std::chrono::seconds(5)))
        << live.seen;
    EXPECT_EQ(live.stop(SIGTERM), 0);
    EXPECT_TRUE(live.seen.ends_with("Stopped.\n")) << live.seen;
}

TEST_F(LiveProgram, StopsOnSigintToo) {
    // The driver must be named, because without it the live mode takes JACK while the fixture's
    // server runs.
    RunningProgram live({QORV_PROGRAM, "--live", "--driver", "ALSA"});
    ASSERT_TRUE(live.waitForText("Ctrl+C stops.\n")) << live.seen;
    EXPECT_NE(live.seen.find("Driver: ALSA\n"), std::string::npos) << live.seen;
    EXPECT_EQ(live.stop(SIGINT), 0);
}

// A server that dies under the live mode ends it: one line says so, and the status is 1, whether jackd
// was killed or ended politely.
TEST_F(LiveProgram, EndsWithStatusOneWhenTheServerGoesAway) {
    // SIGKILL gives the server no chance to take leave of its clients, while SIGTERM can be
    // handled.
    for (const int signal : {SIGKILL, SIGTERM}) {
        JackServer own{JackServer::uniqueName(signal == SIGKILL ? "killed" : "ended"), {48000, 480, 2, 2}};
        ASSERT_TRUE(own.ready()) << own.problem();
        // Replaces the fixture's server for the program started next; each round needs a new one,
        // as the round ends it.
        setenv("JACK_DEFAULT_SERVER", own.name().c_str(), 1);
        RunningProgram live({QORV_PROGRAM, "--live"}, RunningProgram::Errors::Joined);
        ASSERT_TRUE(live.waitForText("Ctrl+C stops.\n")) << live.seen;
        ASSERT_NE(live.seen.find("Driver: JACK\n"), std::string::npos) << live.seen;
        ASSERT_TRUE(live.waitForText("   xruns ")) << live.seen;  // a level line: the audio runs
        own.stop(signal);
        EXPECT_EQ(live.waitForEnd(std::chrono::seconds(5)), 1) << live.seen;
        const std::string line = "qorv: audio driver 'JACK' stopped: its server went away\n";
        const std::size_t said = live.seen.find(line);
        ASSERT_NE(said, std::string::npos) << live.seen;
        // Searching from one past the first match finds only a second copy.
        EXPECT_EQ(live.seen.find(line, said + 1), std::string::npos) << "said twice: " << live.seen;
        EXPECT_TRUE(live.seen.ends_with(line)) << live.seen;
        EXPECT_EQ(live.seen.find("Stopped."), std::string::npos) << live.seen;
    }
}

// Status 2 marks a refused command line, as against 1 for audio that fails later. Modes count from
// 1, so 0 is refused as no mode number at all, while 9 is refused with the driver's own count.
TEST_F(LiveProgram, RefusesAnUnknownDriverOrMode) {
    struct Case {
        std::vector<std::string> arguments;
        const char* says;
    };
    for (const Case& c :
         {Case{{"--live", "--driver", "Nowhere"}, "qorv: no audio driver is named 'Nowhere'"},
          Case{{"--live", "--mode", "9"}, "qorv: driver 'JACK' has no mode 9; it has 1"},
          Case{{"--live", "--mode", "0"}, "qorv: --mode wants a mode's number"},
          Case{{"--driver", "JACK"}, "qorv: --driver and --mode choose the audio of --live"}}) {
        const zq_test::ProgramRun run = zq_test::runProgram(QORV_PROGRAM, c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.says;
        EXPECT_TRUE(run.errors.starts_with(c.says)) << run.errors;
        EXPECT_EQ(run.out, "") << c.says;
    }
}

}  // namespace
