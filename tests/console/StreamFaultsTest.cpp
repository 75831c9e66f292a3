// The console's stream and picture modes against what a hostile run gives them: blocks far longer
// than the input, effects that cannot serve at the stream's rate, interrupts while the scripts run,
// files cut short and files that cannot be written. Each fault ends in one line and a clean folder.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/console/ScratchFolder.h"
#include "tests/support/Program.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using zq_test::ProgramRun;
using zq_test::slurp;

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class StreamFaults : public zq_test::ScratchFolderTest {
protected:
    StreamFaults() : ScratchFolderTest("zq-faults") {}

    // Names in the folder that start with '.': what a writer left half-done.
    std::vector<std::string> hiddenFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string()[0] == '.') names.push_back(entry.path().filename());
        return names;
    }
    ProgramRun shell(const std::string& commands) {
        return zq_test::runProgram("/bin/sh", {"-c", "cd '" + folder.string() + "' && " + commands});
    }
};

// A mono 16-bit WAV at 48 kHz of `frames` frames, all at one small level.
bool writeWav(const std::string& path, int frames) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sound = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sound) return false;
    const std::vector<short> samples(frames, 1000);
    const bool written = sf_write_short(sound, samples.data(), frames) == frames;
    return sf_close(sound) == 0 && written;
}

std::string copyScript(int block) {
    return "pipe = ZQ_Soundpipe -bl " + std::to_string(block) +
           " -b\ni = ZQ_Buffer -t in\no = ZQ_Buffer -t out\nZQ_Effect_Copy -i $i -o $o\nZQ_Soundpipe $pipe "
           "-e\n";
}

// The stream's buffers hold what the input can fill, not a block's worth of every channel: a short
// input with many channels under a huge block runs in little memory. Where even the pipe's buffers
// find no memory, the run ends with one line. (The plain build limits the memory; the sanitizer's
// shadow memory cannot run under such a limit.)
TEST_F(StreamFaults, AHugeBlockOverAShortWideInputRunsInLittleMemory) {
    constexpr int kChannels = 1024, kFrames = 50;
    std::vector<int32_t> samples(kChannels * kFrames);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int32_t>(i * 7919);
    std::ofstream(file("in.raw"), std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * 4));
    struct Case {
        int block;
        int kilobytes;  // of address space; 0 for no limit
        bool runs;
    };
    const Case cases[] = {
        {16777216, 1500000, true}, {2097152, 1500000, true},
        {16777216, 0, true},       {16777216, 100000, false},  // no room for the pipe's buffers
        {16777216, 200000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.block) + " frames in " + std::to_string(c.kilobytes) + " kB");
#if defined(__SANITIZE_ADDRESS__)
        if (c.kilobytes) continue;
#endif
        script("copy.spc", copyScript(c.block));
        fs::remove(file("out.raw"));
        const std::string limit = c.kilobytes ? "ulimit -v " + std::to_string(c.kilobytes) + " && " : "";
        const ProgramRun run =
            shell(limit + "'" SPCPP_PROGRAM "' --in in.raw --raw 1024 --rate 48000 --out out.raw copy.spc");
        if (!c.runs) {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(lineCount(run.errors), 1) << run.errors;
            EXPECT_THAT(run.errors, StartsWith("spcpp: "));
            EXPECT_FALSE(fs::exists(file("out.raw")));
            continue;
        }
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const std::string out = slurp(file("out.raw"));
        ASSERT_EQ(out.size(), static_cast<std::size_t>(kFrames) * 4);  // output channel 1
        for (int i = 0; i < kFrames; ++i) {
            int32_t sample;
            std::memcpy(&sample, out.data() + 4 * i, 4);
            EXPECT_EQ(sample, samples[static_cast<std::size_t>(i) * kChannels]) << i;
        }
    }
}

// An effect whose band or envelope stops working at the stream's rate, whether or not the script gave
// it another clock first, ends the stream before it writes: one line naming the effect and the rate.
TEST_F(StreamFaults, AnEffectThatCannotServeAtTheStreamsRateEndsTheRun) {
    struct Case {
        const char* effect;  // after "ZQ_Effect_", with -i $i -o $o
        int rate;
        const char* className;  // in the line; none when the run succeeds
    };
    const Case cases[] = {
        {"Bapass -f 5000 -q 0.9", 8000, "ZQ_Effect_Bapass"},
        {"Bapass -clock 48000 -f 5000 -q 0.9", 8000, "ZQ_Effect_Bapass"},
        {"Bapass -clock 8000 -f 1000 -q 0.5", 48000, nullptr},
        {"Ampdet -clock 8000 -f1 -2000", 48000, "ZQ_Effect_Ampdet"},
        {"Ampdet -f2 -2000", 8000, nullptr},  // below -8000 / (2 pi): follows at once
    };
    const std::string out = file("out.wav");
    for (const Case& c : cases) {
        for (const bool outExisted : {false, true}) {
            SCOPED_TRACE(std::string(c.effect) + " at " + std::to_string(c.rate) +
                         (outExisted ? ", OUT existing" : ""));
            fs::remove(out);
            if (outExisted) std::ofstream(out) << "before";
            const std::string pipe =
                script("pipe.spc",
                       "pipe = ZQ_Soundpipe -bl 64 -b\ni = ZQ_Buffer -t in\n"
                       "o = ZQ_Buffer -t out\nZQ_Effect_" +
                           std::string(c.effect) + " -i $i -o $o\nZQ_Soundpipe $pipe -e\n");
            const ProgramRun run = zq_test::runProgram(
                SPCPP_PROGRAM, {"--frames", "1000", "--rate", std::to_string(c.rate), "--out", out, pipe});
            if (!c.className) {
                EXPECT_EQ(run.exitCode, 0) << run.errors;
                EXPECT_EQ(run.errors, "");
                continue;
            }
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(lineCount(run.errors), 1) << run.errors;
            EXPECT_THAT(run.errors, StartsWith(std::string("spcpp: the effect ") + c.className + " 0x"));
            EXPECT_THAT(run.errors, HasSubstr(" cannot run at " + std::to_string(c.rate) + " Hz: "));
            if (outExisted)
                EXPECT_TRUE(slurp(out) == "before") << "OUT was changed";
            else
                EXPECT_FALSE(fs::exists(out));
            EXPECT_THAT(hiddenFiles(), testing::IsEmpty());
        }
    }
}

// A mode interrupted while its scripts still run (here: while it waits for more of them on standard
// input) removes the hidden file that it writes beside OUT, and ends by the signal.
TEST_F(StreamFaults, AnInterruptWhileTheScriptsRunLeavesNoHiddenFile) {
    struct Case {
        std::vector<std::string> arguments;
        int signal;
    };
    const std::string out = file("keep.png"), wav = file("keep.wav");
    const Case cases[] = {
        {{"--png", out, "--size", "8", "8", "-"}, SIGINT},
        {{"--png", out, "--size", "8", "8", "-"}, SIGTERM},
        {{"--frames", "10", "--rate", "8000", "--out", wav, "-"}, SIGINT},
        {{"--frames", "10", "--rate", "8000", "--out", wav, "-"}, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1] + " " + strsignal(c.signal));
        std::ofstream(out) << "earlier";
        int input[2];
        ASSERT_EQ(pipe(input), 0);
        std::vector<std::string> words{SPCPP_PROGRAM};
        words.insert(words.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        // One command, then the scripts go on waiting for more.
        ASSERT_EQ(write(input[1], "ZQ_Buffer -l 4\n", 15), 15);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (hiddenFiles().empty() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_THAT(hiddenFiles(), Not(testing::IsEmpty())) << "the mode writes beside OUT";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // into the scripts
        kill(child, c.signal);
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        close(input[1]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        EXPECT_THAT(hiddenFiles(), testing::IsEmpty());
        EXPECT_EQ(slurp(out), "earlier");
        EXPECT_FALSE(fs::exists(wav));
    }
}

// A WAV whose data stops short of what its header announces is streamed with the warning that the
// stand-alone program's render gives, in the same words.
TEST_F(StreamFaults, AWavCutShortIsStreamedWithTheRendersWarning) {
    ASSERT_TRUE(writeWav(file("in.wav"), 1000));
    fs::resize_file(file("in.wav"), fs::file_size(file("in.wav")) - 400);  // 200 frames short

    const ProgramRun stream = zq_test::runProgram(
        SPCPP_PROGRAM,
        {"--in", file("in.wav"), "--out", file("out.wav"), script("copy.spc", copyScript(64))});
    ASSERT_EQ(stream.exitCode, 0) << stream.errors;
    const std::string warning =
        "warning: '" + file("in.wav") + "' holds 800 frames, fewer than the 1000 its header announces\n";
    EXPECT_EQ(stream.errors, "spcpp: " + warning);
    const ProgramRun render =
        zq_test::runProgram(QORV_PROGRAM, {"--render", file("in.wav"), file("rendered.wav")});
    EXPECT_EQ(render.errors, "qorv: " + warning);

    // Cut by --frames, the input was never read to its end: nothing to warn of.
    const ProgramRun cut = zq_test::runProgram(SPCPP_PROGRAM, {"--in", file("in.wav"), "--frames", "500",
                                                               "--out", file("out.wav"), file("copy.spc")});
    EXPECT_EQ(cut.exitCode, 0);
    EXPECT_EQ(cut.errors, "");
}

// A file that cannot be written is told in the same words by every mode and by the render, on
// standard error, without the sound library's own prefixes.
TEST_F(StreamFaults, AFileThatCannotBeWrittenIsToldAlikeEverywhere) {
    ASSERT_TRUE(writeWav(file("in.wav"), 100000));
    script("copy.spc", copyScript(64));
    fs::create_directory(file("folder"));
    const std::string spcpp = "'" SPCPP_PROGRAM "'", qorv = "'" QORV_PROGRAM "'";
    // Files may not pass 64 KiB, and passing it fails the write rather than ending the process.
    const std::string small = "trap '' XFSZ && ulimit -f 128 && ";
    struct Case {
        std::string commands;
        std::string line;  // all of standard error
    };
    const Case cases[] = {
        {spcpp + " --frames 10 --rate 8000 --out folder copy.spc",
         "spcpp: cannot write 'folder': it is a folder\n"},
        {spcpp + " --frames 10 --rate 8000 --raw 1 --out folder copy.spc",
         "spcpp: cannot write 'folder': it is a folder\n"},
        {spcpp + " --png folder --size 8 8 copy.spc", "spcpp: cannot write 'folder': it is a folder\n"},
        {qorv + " --render in.wav folder", "qorv: cannot write 'folder': it is a folder\n"},
        {small + spcpp + " --in in.wav --out big.wav copy.spc",
         "spcpp: cannot write 'big.wav': File too large\n"},
        {small + spcpp + " --frames 100000 --rate 8000 --raw 1 --out big.raw copy.spc",
         "spcpp: cannot write 'big.raw': File too large\n"},
        {small + qorv + " --render in.wav big.wav", "qorv: cannot write 'big.wav': File too large\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands);
        const ProgramRun run = shell(c.commands + " >/dev/null");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.errors, c.line);
        EXPECT_THAT(hiddenFiles(), testing::IsEmpty());
        EXPECT_FALSE(fs::exists(file("big.wav")));
    }
}

}  // namespace
