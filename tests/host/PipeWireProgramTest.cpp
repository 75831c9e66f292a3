// qorv --list and qorv --live through pw-jack on a private PipeWire, as on a current desktop: PipeWire's
// JACK makes no socket, so its server is found by a client opened on it. A client of the test's own
// feeds a counting signal into the program's input and records both outputs, which must equal the
// plug-in's offline rendering of what went in, also across quantum changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/Plugin.h"
#include "host/Render.h"
#include "tests/rts/JackTestClient.h"
#include "tests/rts/PipeWireServer.h"
#include "tests/support/Program.h"
#include "tests/support/RunningProgram.h"

namespace {

using qorv::host::Plugin;
using zq_test::PipeWireServer;
using zq_test::RunningProgram;

// What the test's client recorded: the signal it fed, and the program's two outputs.
struct Recording {
    std::vector<float> fed, left, right;
};

Recording readRecording(const std::string& path) {
    Recording recording;
    std::ifstream in(path, std::ios::binary);
    int64_t frames = 0;
    in.read(reinterpret_cast<char*>(&frames), sizeof frames);
    if (!in || frames < 0 || frames > (1 << 22)) return recording;
    for (std::vector<float>* channel : {&recording.fed, &recording.left, &recording.right}) {
        channel->resize(static_cast<size_t>(frames));
        in.read(reinterpret_cast<char*>(channel->data()),
                static_cast<std::streamsize>(frames * sizeof(float)));
    }
    if (!in) return {};
    return recording;
}

// The xruns of the program's last level line, or -1 when it printed none.
long lastXruns(const std::string& output) {
    const size_t at = output.rfind("xruns ");
    return at == std::string::npos ? -1 : std::strtol(output.c_str() + at + 6, nullptr, 10);
}

class PipeWireProgram : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pipewire.ready()) << pipewire.problem(); }

    PipeWireServer pipewire;
};

TEST_F(PipeWireProgram, ListsTheJackDriverOfTheDefaultServer) {
    const zq_test::ProgramRun run = pipewire.tool({"pw-jack", QORV_PROGRAM, "--list"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(
        run.out.starts_with("JACK\n"
                            "  mode 1:  48.0 kHz, 32 bit, stereo, 1024 frames a block\n"
                            "  input 1: zqsilence:capture_FL\n"
                            "  input 2: zqsilence:capture_FR\n"
                            "ALSA\n"))
        << run.out;
}

// How many samples of the outputs differ from the offline rendering of the fed signal, from where the
// signal reached the effect; -1 when it never did. The effect starts from silence, as the live one did.
long mismatches(const Recording& recording) {
    const auto start = static_cast<size_t>(
        std::find_if(recording.left.begin(), recording.left.end(), [](float s) { return s != 0.0f; }) -
        recording.left.begin());
    if (start + 48000 >= recording.left.size()) return -1;
    std::vector<float> input(recording.fed.begin() + static_cast<long>(start), recording.fed.end());
    std::vector<float> expected(input.size()), spare(input.size());
    Plugin plugin(Plugin::CloseOutput::Discard);
    qorv::host::prepareEffect(plugin, 48000, {});
    plugin.process(input.data(), expected.data(), spare.data(), static_cast<int32_t>(input.size()));
    long differ = 0;
    for (size_t i = 0; i < input.size(); ++i)
        differ += recording.left[start + i] != expected[i] || recording.right[start + i] != expected[i];
    return differ;
}

// The live mode on PipeWire's JACK: the signal goes through the effect exactly while the quantum goes
// to 128 frames, to 2048 and back to 1024, and SIGINT ends it with status 0. A late cycle on a loaded
// machine costs a client a block, so a run is measured again when the server announced an xrun to the
// program or to the test's own clients, or when the recording of the fed signal itself jumps; a
// difference without any of these is a fault.
TEST_F(PipeWireProgram, LiveFiltersTheSignalExactlyAcrossQuantumChangesAndStopsOnSigint) {
    const std::string file = testing::TempDir() + "zq-pipewire-recording-" + std::to_string(getpid());
    for (int attempt = 0; attempt < 3; ++attempt) {
        ASSERT_TRUE(pipewire.forceQuantum(1024));
        RunningProgram live(pipewire.command({QORV_PROGRAM, "--live"}), RunningProgram::Errors::Joined);
        ASSERT_TRUE(live.waitForText("Ctrl+C stops.\n")) << live.seen;
        EXPECT_NE(live.seen.find("Driver: JACK\nMode 1:  48.0 kHz, 32 bit, stereo, 1024 frames a block\n"
                                 "Effect: 1. zqsilence:capture_FL, input connected"),
                  std::string::npos)
            << live.seen;
        RunningProgram client(pipewire.command({JACK_SIGNAL_CLIENT, "--feed", "qorv:in_1", "--record",
                                                "qorv:out_1", "--record", "qorv:out_2", file}),
                              RunningProgram::Errors::Joined);
        ASSERT_TRUE(client.waitForText("feeding\n")) << client.seen;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // some cycles at the first quantum
        for (const int quantum : {128, 2048, 1024}) {
            ASSERT_TRUE(pipewire.forceQuantum(quantum));
            ASSERT_TRUE(client.waitForText("buffer " + std::to_string(quantum) + "\n")) << client.seen;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        ASSERT_TRUE(live.waitForText("in   -6.0 dBFS", std::chrono::seconds(3))) << live.seen;
        ASSERT_EQ(client.stop(SIGTERM), 0) << client.seen;
        EXPECT_EQ(live.stop(SIGINT), 0) << live.seen;
        EXPECT_TRUE(live.seen.ends_with("Stopped.\n")) << live.seen;

        const Recording recording = readRecording(file);
        std::remove(file.c_str());
        ASSERT_GT(recording.fed.size(), 48000u) << "the client recorded nothing";
        const long differ = mismatches(recording);
        ASSERT_GE(differ, 0) << "the signal did not come through";
        std::printf("[ pipewire ] %zu frames, %ld differ, %ld xruns\n", recording.fed.size(), differ,
                    lastXruns(live.seen));
        if (differ == 0) return;
        const long clientXruns = lastXruns(client.seen);
        const bool fedWhole = zq_test::carriesSignal(recording.fed, recording.fed.size() / 2, 0);
        std::printf("[ pipewire ] the test's clients saw %ld xruns; the fed signal %s\n", clientXruns,
                    fedWhole ? "is whole" : "jumps");
        ASSERT_TRUE(lastXruns(live.seen) > 0 || clientXruns > 0 || !fedWhole)
            << differ << " samples differ without an xrun";
    }
    FAIL() << "every run had xruns";
}

}  // namespace
