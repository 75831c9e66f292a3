// The console's stream mode as users run it: spcpp as a real process, scripts and sound files in a
// scratch folder, the output read back with libsndfile or as raw bytes.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "tests/console/ScratchFolder.h"
#include "tests/support/Program.h"

namespace {

namespace fs = std::filesystem;
using zq_test::ProgramRun;
using zq_test::slurp;

constexpr double kFullScale = 1073741824.0;  // 2^30

ProgramRun spcpp(const std::vector<std::string>& arguments, const std::string& input = "") {
    return zq_test::runProgram(SPCPP_PROGRAM, arguments, input);
}

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

struct Sound {
    SF_INFO info{};
    std::vector<float> samples;  // interleaved
};

bool writeSound(const fs::path& path, int rate, int channels, int format, const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}

Sound readSound(const fs::path& path) {
    Sound sound;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sound.info);
    if (!file) return sound;
    sound.samples.resize(static_cast<std::size_t>(sound.info.frames) * sound.info.channels);
    sf_readf_float(file, sound.samples.data(), sound.info.frames);
    sf_close(file);
    return sound;
}

void writeRaw(const fs::path& path, const std::vector<int32_t>& samples) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * 4));
}

std::vector<int32_t> readRaw(const fs::path& path) {
    const std::string bytes = slurp(path);
    std::vector<int32_t> samples(bytes.size() / 4);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
    return samples;
}

// A folder of its own for each test, with the scripts it writes.
class StreamMode : public zq_test::ScratchFolderTest {
protected:
    StreamMode() : ScratchFolderTest("zq-stream") {}
};

// Channel k of the input to output channel k, through copies, at block length `block`.
std::string copyScript(int channels, int block) {
    std::string text = "pipe = ZQ_Soundpipe -bl " + std::to_string(block) + " -b\n";
    for (int c = 1; c <= channels; ++c) {
        const std::string k = std::to_string(c);
        text += "i" + k + " = ZQ_Buffer -t in" + k + "\n";
        text += "o" + k + " = ZQ_Buffer -t out" + k + "\n";
        text += "ZQ_Effect_Copy -i $i" + k + " -o $o" + k + "\n";
    }
    return text + "ZQ_Soundpipe $pipe -e\n";
}

TEST_F(StreamMode, BadInputGetsOneLineAndLeavesNoOutput) {
    const std::string copy = script("copy.spc", copyScript(1, 64));
    const std::string wav = file("in.wav");
    ASSERT_TRUE(writeSound(wav, 8000, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT, std::vector<float>(100, 0.25f)));
    std::ofstream(file("ten.raw"), std::ios::binary) << std::string(10, 'x');
    std::ofstream(file("twelve.raw"), std::ios::binary) << std::string(12, 'x');
    std::ofstream(file("text.wav")) << "this is no sound file\n";
    const std::string out = file("out.wav");

    struct Case {
        const char* what;
        std::vector<std::string> arguments;  // OUT is added
        const char* message;                 // a part of the one line on standard error
    };
    const Case cases[] = {
        {"missing input", {"--in", file("nothing.wav"), copy}, "cannot read"},
        {"no sound file", {"--in", file("text.wav"), copy}, "cannot read"},
        {"raw length not whole samples",
         {"--in", file("ten.raw"), "--raw", "1", "--rate", "8000", copy},
         "10 bytes"},
        {"raw length not whole frames",
         {"--in", file("twelve.raw"), "--raw", "2", "--rate", "8000", copy},
         "12 bytes"},
        {"unknown option", {"--in", wav, "--speed", "2", copy}, "unknown option '--speed'"},
        {"the input as output",
         {"--in", out, "--raw", "1", "--rate", "8000", copy},
         "would overwrite the input"},
        {"raw without a rate", {"--in", file("twelve.raw"), "--raw", "1", copy}, "--raw needs --rate"},
        {"a rate beside a sound file", {"--in", wav, "--rate", "8000", copy}, "gives its own rate"},
        {"frames without a rate", {"--frames", "10", copy}, "needs --rate"},
        {"a negative tail", {"--in", wav, "--tail", "-1", copy}, "--tail"},
        {"no pipe", {"--in", wav, script("buffers.spc", "ZQ_Buffer -t out -l 64\n")}, "no pipe"},
        {"pipe deleted",
         {"--in", wav,
          script("deleted.spc",
                 "p = ZQ_Soundpipe -bl 64 -b\nZQ_Buffer -t out\nZQ_Soundpipe $p -e\n"
                 "ZQ_Soundpipe $p -delete\n")},
         "no pipe"},
        {"no out buffer",
         {"--in", wav, script("noout.spc", "ZQ_Soundpipe -bl 64 -b\nZQ_Buffer -t in\n")},
         "no output buffer"},
        {"a gap in the outputs",
         {"--in", wav, script("gap.spc", "ZQ_Soundpipe -bl 64 -b\nZQ_Buffer -t out1\nZQ_Buffer -t out3\n")},
         "output channel 2 is missing"},
        {"an input channel the file lacks",
         {"--in", wav, script("in2.spc", "ZQ_Soundpipe -bl 64 -b\nZQ_Buffer -t in2\nZQ_Buffer -t out\n")},
         "input channel 2"},
        {"block length 0",
         {"--in", wav, script("zero.spc", "ZQ_Soundpipe -b\nZQ_Buffer -t out -l 8\n")},
         "block length is 0"},
        {"failing script", {"--in", wav, copy, script("fails.spc", "ZQ_Nothing -x\n")}, "failed"},
    };
    for (const Case& c : cases) {
        for (const bool outExisted : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (outExisted ? ", OUT existing" : ", no OUT"));
            fs::remove(out);
            if (outExisted) std::ofstream(out) << "before";
            std::vector<std::string> arguments = c.arguments;
            arguments.insert(arguments.begin(), {"--out", out});
            const ProgramRun run = spcpp(arguments);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(lineCount(run.errors), 1) << run.errors;
            EXPECT_THAT(run.errors, testing::StartsWith("spcpp: "));
            EXPECT_THAT(run.errors, testing::HasSubstr(c.message));
            if (outExisted)
                EXPECT_EQ(slurp(out), "before");
            else
                EXPECT_FALSE(fs::exists(out));
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator(folder, ignored))  // nothing half-written beside
                EXPECT_THAT(entry.path().filename().string(),
                            testing::Not(testing::StartsWith(".zq-output")));
        }
    }
}

// A write that fails halfway (the output is written a chunk behind the pipe) still ends the run with
// one line and status 1.
TEST_F(StreamMode, AWriteThatFailsMidwayEndsTheRunWithOneLine) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const std::string copy = script("copy.spc", copyScript(1, 64));
    const ProgramRun run =
        spcpp({"--frames", "480000", "--rate", "48000", "--raw", "1", "--out", "/dev/full", copy});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(lineCount(run.errors), 1) << run.errors;
    EXPECT_THAT(run.errors, testing::HasSubstr("cannot write '/dev/full'"));
}

TEST_F(StreamMode, RawSamplesPassACopyPipeBitExactWithAShortLastBlock) {
    // Three channels over a length that ends inside a block; every bit pattern may occur.
    std::mt19937 random(7);
    std::vector<int32_t> samples(3 * 1000);
    for (int32_t& s : samples) s = static_cast<int32_t>(random());
    samples[0] = INT32_MIN;
    samples[1] = INT32_MAX;
    writeRaw(file("in.raw"), samples);
    const ProgramRun run = spcpp({"--in", file("in.raw"), "--out", file("out.raw"), "--raw", "3", "--rate",
                                  "44100", script("copy.spc", copyScript(3, 64))});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(readRaw(file("out.raw")), samples);
}

TEST_F(StreamMode, ABlockLongerThanTheInputRunsOnceAtTheInputsLength) {
    // The pipe's crossfade spans one whole block: switching the copy on fades it in over exactly the
    // samples that the block holds, so the ramp shows the length the block was run at.
    std::vector<int32_t> samples(100, 1 << 20);
    writeRaw(file("in.raw"), samples);
    const std::string fade = script("fade.spc",
                                    "pipe = ZQ_Soundpipe -bl 512 -b\n"
                                    "in = ZQ_Buffer -t in\nmid = ZQ_Buffer\nout = ZQ_Buffer -t out\n"
                                    "c = ZQ_Effect_Copy -i $in -o $mid\nZQ_Effect_Copy -i $mid -o $out\n"
                                    "ZQ_Soundpipe $pipe -e\nZQ_Effect $c -on 0\n");
    const ProgramRun run =
        spcpp({"--in", file("in.raw"), "--out", file("out.raw"), "--raw", "1", "--rate", "1000", fade});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::vector<int32_t> out = readRaw(file("out.raw"));
    ASSERT_EQ(out.size(), 100u);
    // The copy, switched off by the script, renders one last block that fades from the copied input
    // to the silence of the middle buffer: sample k weighs (n - k) / n, with n = 100, not 512.
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(out[k], static_cast<int32_t>((int64_t{1} << 20) * (100 - k) / 100)) << k;
}

TEST_F(StreamMode, TailAndFramesAddSilenceAtTheStreamsRate) {
    const std::string copy = script("copy.spc", copyScript(1, 128));
    ASSERT_TRUE(writeSound(file("in.wav"), 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                           std::vector<float>(1000, 0.5f)));
    struct Case {
        std::vector<std::string> arguments;
        sf_count_t frames;
        sf_count_t signalFrames;  // then silence
    };
    const Case cases[] = {
        {{"--in", file("in.wav")}, 1000, 1000},
        {{"--in", file("in.wav"), "--tail", "0.25"}, 3000, 1000},
        {{"--in", file("in.wav"), "--tail", "0.00001"}, 1000, 1000},  // less than a frame
        {{"--in", file("in.wav"), "--frames", "300"}, 300, 300},
        {{"--in", file("in.wav"), "--frames", "300", "--tail", "0.001"}, 308, 300},
        {{"--frames", "777", "--rate", "8000"}, 777, 0},
        {{"--frames", "0", "--rate", "8000", "--tail", "0.5"}, 4000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--out", file("out.wav"), copy});
        const ProgramRun run = spcpp(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const Sound sound = readSound(file("out.wav"));
        EXPECT_EQ(sound.info.frames, c.frames);
        EXPECT_EQ(sound.info.samplerate, 8000);
        EXPECT_EQ(sound.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        ASSERT_EQ(sound.samples.size(), static_cast<std::size_t>(c.frames));
        for (sf_count_t i = 0; i < c.frames; ++i)
            ASSERT_EQ(sound.samples[i], i < c.signalFrames ? 0.5f : 0.0f) << "frame " << i;
    }
}

TEST_F(StreamMode, ChannelsMapByTheBuffersNames) {
    // Three raw input channels; "in" is channel 1 as "in1" would be, "out" is output channel 1. The
    // script routes input 1 to output 3, input 2 to output 1 and input 3 to output 2, and feeds input 1
    // to a second buffer too.
    std::vector<int32_t> samples;
    for (int32_t i = 0; i < 200; ++i) samples.insert(samples.end(), {i, 1000 + i, -i});
    writeRaw(file("in.raw"), samples);
    const std::string routing = script("route.spc",
                                       "pipe = ZQ_Soundpipe -bl 32 -b\n"
                                       "a = ZQ_Buffer -t in\nb = ZQ_Buffer -t in2\nc = ZQ_Buffer -t in3\n"
                                       "x = ZQ_Buffer -t out\ny = ZQ_Buffer -t out2\nz = ZQ_Buffer -t out3\n"
                                       "a2 = ZQ_Buffer -t in1\nw = ZQ_Buffer -t out4\n"
                                       "ZQ_Effect_Copy -i $a -o $z\nZQ_Effect_Copy -i $b -o $x\n"
                                       "ZQ_Effect_Copy -i $c -o $y\nZQ_Effect_Copy -i $a2 -o $w\n"
                                       "ZQ_Soundpipe $pipe -e\n");
    const ProgramRun run =
        spcpp({"--in", file("in.raw"), "--out", file("out.raw"), "--raw", "3", "--rate", "1000", routing});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::vector<int32_t> out = readRaw(file("out.raw"));
    ASSERT_EQ(out.size(), 4u * 200);
    for (int32_t i = 0; i < 200; ++i) {
        EXPECT_EQ(out[4 * i + 0], 1000 + i);
        EXPECT_EQ(out[4 * i + 1], -i);
        EXPECT_EQ(out[4 * i + 2], i);
        EXPECT_EQ(out[4 * i + 3], i);
    }
}

TEST_F(StreamMode, SoundFilesAreClippedOnTheWayInAndNotOnTheWayOut) {
    // Two float channels, each sample a multiple of 2^-10 (exact in both scales), some beyond full
    // scale; output 1 is input 2, output 2 the sum of both, which may pass full scale.
    std::vector<float> samples;
    for (int i = 0; i < 300; ++i) samples.insert(samples.end(), {(i - 150) / 64.0f, (i % 7 - 3) / 1024.0f});
    samples.push_back(std::nanf(""));
    samples.push_back(0.75f);
    ASSERT_TRUE(writeSound(file("in.wav"), 22050, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, samples));
    const std::string swap = script("swap.spc",
                                    "pipe = ZQ_Soundpipe -bl 100 -b\n"
                                    "l = ZQ_Buffer -t in1\nr = ZQ_Buffer -t in2\n"
                                    "a = ZQ_Buffer -t out2\nb = ZQ_Buffer -t out1\n"
                                    "ZQ_Effect_Copy -i $l -o $a\nZQ_Effect_Copy -i $r -o $a -mode add\n"
                                    "ZQ_Effect_Copy -i $r -o $b\nZQ_Soundpipe $pipe -e\n");
    const ProgramRun run = spcpp({"--in", file("in.wav"), "--out", file("out.wav"), swap});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const Sound sound = readSound(file("out.wav"));
    ASSERT_EQ(sound.info.channels, 2);
    ASSERT_EQ(sound.info.frames, 301);
    for (int i = 0; i < 301; ++i) {
        const float left = samples[2 * i], right = samples[2 * i + 1];
        const float clipped = std::isnan(left) ? 0.0f : std::clamp(left, -1.0f, 1.0f);
        EXPECT_EQ(sound.samples[2 * i], right) << i;
        EXPECT_EQ(sound.samples[2 * i + 1], clipped + right) << i;  // beyond 1.0 in the headroom, not clipped
    }
}

// What spcpp writes to standard error when that is a terminal (a pseudo-terminal of the test's own);
// its exit status in `exitCode`.
std::string errorsOnTerminal(const std::vector<std::string>& arguments, int& exitCode) {
    exitCode = -1;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no pseudo-terminal";
    const std::string terminal = ptsname(master);
    std::vector<std::string> words{SPCPP_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, terminal.c_str(), O_WRONLY | O_NOCTTY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    std::string text;
    if (spawned == 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // The terminal keeps what was written until it is read; with the writer gone, a read past it fails.
        fcntl(master, F_SETFL, O_NONBLOCK);
        char buffer[4096];
        for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    }
    close(master);
    return text;
}

TEST_F(StreamMode, ProgressShowsOnATerminalOnly) {
    const std::string copy = script("copy.spc", copyScript(1, 512));
    const std::vector<std::string> arguments = {"--frames", "480000",        "--rate", "48000",
                                                "--out",    file("out.wav"), copy};
    int exitCode = 0;
    const std::string shown = errorsOnTerminal(arguments, exitCode);
    EXPECT_EQ(exitCode, 0);
    // Rewritten in place, and left at the whole length on a line of its own.
    EXPECT_THAT(shown, testing::HasSubstr("\rspcpp: 10.0 of 10.0 s (100%)\r\n")) << shown;
    const ProgramRun piped = spcpp(arguments);
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_EQ(piped.errors, "");
}

// The cutoff that `qorv --render` reports, in the whole hertz that the filter takes; 0 when the report
// lies too near a whole number to tell.
int reportedWholeHertz(const std::string& report) {
    std::smatch match;
    if (!std::regex_search(report, match, std::regex("Cutoff: ([0-9]+)\\.([0-9]) Hz"))) return 0;
    const int tenth = std::stoi(match[2]);
    return tenth >= 1 && tenth <= 8 ? std::stoi(match[1]) : 0;
}

TEST_F(StreamMode, TheProductsSignalPathMatchesThePlugIn) {
    // Half a second of a low hum, a tone and clipping peaks, as float so that nothing rounds on the
    // way: the stand-alone program renders it through the plug-in's entry, the console through the
    // same pipe built by script.
    std::vector<float> samples(24000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(0.7 * std::sin(i * 0.004) + 0.5 * std::sin(i * 0.3) +
                                        (i % 5000 == 0 ? 1.5 : 0));
    ASSERT_TRUE(writeSound(file("in.wav"), 48000, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT, samples));
    const ProgramRun plugin = zq_test::runProgram(
        QORV_PROGRAM, {"--render", file("in.wav"), file("plugin.wav"), "--frequency", "1500"});
    ASSERT_EQ(plugin.exitCode, 0) << plugin.errors;
    const int hertz = reportedWholeHertz(plugin.out);
    ASSERT_GT(hertz, 0) << plugin.out;

    std::string path = slurp(QORV_STREAM_EXAMPLE);
    path = std::regex_replace(path, std::regex("-f [0-9]+"), "-f " + std::to_string(hertz));
    const ProgramRun run =
        spcpp({"--in", file("in.wav"), "--out", file("stream.wav"), script("path.spc", path)});
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    const Sound fromPlugin = readSound(file("plugin.wav")), fromStream = readSound(file("stream.wav"));
    ASSERT_EQ(fromPlugin.info.channels, 2);
    ASSERT_EQ(fromStream.info.channels, 1);
    ASSERT_EQ(fromStream.info.frames, fromPlugin.info.frames);
    int differing = 0;
    double energy = 0;
    for (sf_count_t i = 0; i < fromStream.info.frames; ++i) {
        differing += fromStream.samples[i] != fromPlugin.samples[2 * i];
        energy += fromStream.samples[i] * fromStream.samples[i];
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(energy, 1.0);  // the tone came through
}

TEST_F(StreamMode, EveryExampleRunsAndSoundsSane) {
    // Half a second of a tone, with a tail of silence after it: each example must run, give sound, stay
    // within the samples' headroom and (unless it makes sound of its own) die away in the tail.
    std::vector<float> tone(24000);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<float>(0.5 * std::sin(i * 0.05));
    ASSERT_TRUE(writeSound(file("in.wav"), 48000, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT, tone));
    struct Example {
        const char* name;
        bool diesAway;
    };
    const Example examples[] = {
        {"highpass.spc", true},       {"echo.spc", true},
        {"comb.spc", true},           {"reverb.spc", true},
        {"softclip.spc", true},       {"envelope-gain.spc", true},
        {"bandpass-sweep.spc", true}, {"noise-bandpass.spc", false},  // makes noise of its own
    };
    for (const Example& example : examples) {
        SCOPED_TRACE(example.name);
        const std::string path = std::string(QORV_EXAMPLES) + "/" + example.name;
        ASSERT_TRUE(fs::exists(path));
        const ProgramRun run = spcpp({"--in", file("in.wav"), "--out", file("out.wav"), "--tail", "3", path});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.errors;
        EXPECT_THAT(run.out, testing::Not(testing::HasSubstr("spcpp:")));
        const Sound sound = readSound(file("out.wav"));
        ASSERT_EQ(sound.info.frames, 24000 + 3 * 48000);
        double loud = 0, end = 0, peak = 0;  // energy while the tone plays, and in the last tenth of a second
        for (sf_count_t i = 0; i < sound.info.frames; ++i) {
            const double v = sound.samples[i];
            ASSERT_TRUE(std::isfinite(v)) << i;
            peak = std::max(peak, std::abs(v));
            if (i < 24000) loud += v * v;
            if (i >= sound.info.frames - 4800) end += v * v;
        }
        EXPECT_GT(loud, 1.0);
        EXPECT_LT(peak, 2.0);
        if (example.diesAway) {
            EXPECT_LT(end, loud * 1e-3);
        }
    }
}

}  // namespace
