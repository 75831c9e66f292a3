// The console's stream and picture modes with standard input and output as their files, as in a shell
// pipeline: whatever reads the output gets the sound or the picture alone, the scripts' answers go to
// standard error instead.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/console/ScratchFolder.h"
#include "tests/support/Program.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::StartsWith;
using zq_test::ProgramRun;
using zq_test::slurp;

class StandardStreams : public zq_test::ScratchFolderTest {
protected:
    StandardStreams() : ScratchFolderTest("zq-standard") {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScratchFolderTest::SetUp());
        // A copy from input 1 to output 1 whose commands answer with handles, as most scripts do.
        std::ofstream(file("copy.spc")) << "pipe = ZQ_Soundpipe -bl 64 -b\n"
                                           "i = ZQ_Buffer -t in\no = ZQ_Buffer -t out\n"
                                           "ZQ_Effect_Copy -i $i -o $o\nZQ_Soundpipe $pipe -e\n";
        std::ofstream(file("window.spc")) << "ZQ_Buffer -l 4\n";
        std::vector<int32_t> samples(1000);
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int32_t>(i * 1000000);
        std::ofstream(file("in.raw"), std::ios::binary)
            .write(reinterpret_cast<const char*>(samples.data()),
                   static_cast<std::streamsize>(samples.size() * 4));
        raw = slurp(file("in.raw"));
    }

    // `pipeline` run by the shell in the scratch folder, with SPCPP standing for the program; what
    // spcpp wrote to standard error goes to the file "errors", its exit status to "status".
    ProgramRun shell(const std::string& pipeline) {
        return zq_test::runProgram(
            "/bin/sh", {"-c", "cd '" + folder.string() + "' && SPCPP='" SPCPP_PROGRAM "' && " + pipeline});
    }
    std::string errors() const { return slurp(folder / "errors"); }
    std::string status() const { return slurp(folder / "status"); }

    std::string raw;
};

sf_count_t wavFrames(const std::string& path, int& format) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
    if (!sound) return -1;
    sf_close(sound);
    format = info.format;
    return info.frames;
}

TEST_F(StandardStreams, AWavOnStandardOutputReachesAReaderAloneAndTheAnswersGoToStandardError) {
    if (!fs::exists("/usr/bin/sox")) GTEST_SKIP() << "no sox here to read the pipe";
    for (const char* out : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(out);
        fs::remove(file("read.wav"));
        const ProgramRun run = shell(std::string("{ \"$SPCPP\" --frames 1000 --rate 8000 --out ") + out +
                                     " copy.spc 2>errors; echo $? >status; } | sox -t wav - read.wav");
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(status(), "0\n");
        int format = 0;
        EXPECT_EQ(wavFrames(file("read.wav"), format), 1000);
        // Every answer of the script, on standard error: a line for each of its five commands.
        const std::string said = errors();
        EXPECT_THAT(said, StartsWith("0x"));
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 5) << said;
    }
}

// Each way of naming standard input and output, for sound files and raw samples; standard output as
// a pipe and as a file that the shell redirected it to.
TEST_F(StandardStreams, DashNamesStandardInputAndOutputBothWays) {
    struct Case {
        const char* what;
        std::string pipeline;  // spcpp's standard error to "errors", its status to "status"
        const char* result;    // the file to read back
        bool rawResult;
    };
    const Case cases[] = {
        {"raw out to a pipe",
         "{ \"$SPCPP\" --in in.raw --raw 1 --rate 8000 --out - copy.spc 2>errors; echo $? >status; } | cat "
         ">out.raw",
         "out.raw", true},
        {"raw in from a pipe",
         "cat in.raw | { \"$SPCPP\" --in - --raw 1 --rate 8000 --out out.raw copy.spc 2>errors; echo $? "
         ">status; }",
         "out.raw", true},
        {"raw both ways",
         "cat in.raw | { \"$SPCPP\" --in - --raw 1 --rate 8000 --out - copy.spc 2>errors; echo $? >status; } "
         "| cat >out.raw",
         "out.raw", true},
        {"raw out to a redirected file",
         "\"$SPCPP\" --in in.raw --raw 1 --rate 8000 --out - copy.spc >out.raw 2>errors; echo $? >status",
         "out.raw", true},
        {"a WAV out to a redirected file",
         "\"$SPCPP\" --frames 1000 --rate 8000 --out /dev/stdout copy.spc >out.wav 2>errors; echo $? >status",
         "out.wav", false},
        {"a WAV in from a pipe and out to one",
         "\"$SPCPP\" --frames 1000 --rate 8000 --out first.wav copy.spc 2>/dev/null && cat first.wav | "
         "{ \"$SPCPP\" --in - --out - copy.spc 2>errors; echo $? >status; } | cat >out.wav",
         "out.wav", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file(c.result));
        const ProgramRun run = shell(c.pipeline);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(status(), "0\n") << errors();
        EXPECT_FALSE(fs::exists(file("-"))) << "no file named '-'";
        if (c.rawResult) {
            EXPECT_EQ(slurp(file(c.result)), raw);
        } else {
            // A WAV, whatever the length known in advance (libsndfile calls one begun as an RF64 so).
            int format = 0;
            EXPECT_EQ(wavFrames(file(c.result), format), 1000);
            EXPECT_EQ(format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
            EXPECT_EQ(slurp(file(c.result)).substr(0, 4), "RIFF");
        }
    }
}

TEST_F(StandardStreams, SoundFromStandardInputNeedsScriptsFromFiles) {
    const ProgramRun run = zq_test::runProgram(SPCPP_PROGRAM, {"--in", "-", "--out", file("out.wav")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.errors, HasSubstr("the scripts must come from files"));
    EXPECT_FALSE(fs::exists(file("out.wav")));
}

TEST_F(StandardStreams, APictureOnStandardOutputReachesAReaderAlone) {
    for (const char* out : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(out);
        const ProgramRun run = shell(std::string("{ \"$SPCPP\" --png ") + out +
                                     " --size 8 8 window.spc 2>errors; echo $? >status; } | cat >out.png");
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(status(), "0\n");
        EXPECT_THAT(slurp(file("out.png")), StartsWith("\x89PNG\r\n"));
        EXPECT_THAT(errors(), StartsWith("0x"));  // the buffer's handle
    }
}

}  // namespace
