// Sound files past the 4 GiB that a WAV header's sizes can state, written by the console's stream mode
// and by the stand-alone program's render: each must read back whole. The inputs cost no disk (silence,
// or a sparse file); each output takes 4.4 GB for a few seconds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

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
using zq_test::ProgramRun;

// More frames than a WAV can count at four bytes a frame: 6 h 22 min at 48 kHz.
constexpr int64_t kFrames = 1100000000;
// Two outputs at a time at most (the tests take a lock of their own against each other), with room.
constexpr std::uintmax_t kSpaceNeeded = std::uintmax_t{12} << 30;

class LargeFiles : public zq_test::ScratchFolderTest {
protected:
    LargeFiles() : ScratchFolderTest("zq-large") {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScratchFolderTest::SetUp());
        std::error_code unknown;
        const fs::space_info space = fs::space(folder, unknown);
        if (unknown || space.available < kSpaceNeeded)
            GTEST_SKIP() << "less than 12 GiB free in " << folder << " for a 4.4 GB file";
    }
};

struct ReadBack {
    std::string container;  // the first four bytes
    SF_INFO info{};
    std::vector<float> last;  // the last frames, interleaved
};

ReadBack readBack(const std::string& path, int lastFrames) {
    ReadBack back;
    std::ifstream(path, std::ios::binary).read(back.container.assign(4, ' ').data(), 4);
    SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &back.info);
    if (!sound) return back;
    back.last.resize(static_cast<std::size_t>(lastFrames) * back.info.channels);
    if (sf_seek(sound, back.info.frames - lastFrames, SEEK_SET) >= 0)
        back.last.resize(static_cast<std::size_t>(sf_readf_float(sound, back.last.data(), lastFrames)) *
                         back.info.channels);
    sf_close(sound);
    return back;
}

TEST_F(LargeFiles, TheStreamModeWritesAnRf64ThatReadsBackWhole) {
    std::ofstream(file("copy.spc"))
        << "pipe = ZQ_Soundpipe -bl 65536 -b\ni = ZQ_Buffer -t in\n"
           "o = ZQ_Buffer -t out\nZQ_Effect_Copy -i $i -o $o\nZQ_Soundpipe $pipe -e\n";
    const ProgramRun run = zq_test::runProgram(
        SPCPP_PROGRAM,
        {"--frames", std::to_string(kFrames), "--rate", "48000", "--out", file("big.wav"), file("copy.spc")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const ReadBack back = readBack(file("big.wav"), 1000);
    EXPECT_EQ(back.container, "RF64");
    EXPECT_EQ(back.info.frames, kFrames);
    EXPECT_EQ(back.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
    EXPECT_EQ(back.last, std::vector<float>(1000, 0.0f)) << "the end of the data is there";
}

TEST_F(LargeFiles, TheRenderWritesAnRf64ThatReadsBackWhole) {
    // A mono 16-bit WAV of kFrames frames of silence, as a sparse file: a canonical header and a hole.
    const uint32_t dataBytes = static_cast<uint32_t>(kFrames * 2);
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    const std::string header = "RIFF" + le32(36 + dataBytes) + "WAVEfmt " + le32(16) + le16(1) + le16(1) +
                               le32(48000) + le32(96000) + le16(2) + le16(16) + "data" + le32(dataBytes);
    std::ofstream(file("in.wav"), std::ios::binary) << header;
    fs::resize_file(file("in.wav"), header.size() + dataBytes);

    const ProgramRun run = zq_test::runProgram(QORV_PROGRAM, {"--render", file("in.wav"), file("big.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_THAT(run.out, testing::HasSubstr(std::to_string(kFrames) + " frames"));
    const ReadBack back = readBack(file("big.wav"), 1000);
    EXPECT_EQ(back.container, "RF64");
    EXPECT_EQ(back.info.frames, kFrames);
    EXPECT_EQ(back.info.channels, 2);
    EXPECT_EQ(back.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    EXPECT_EQ(back.last, std::vector<float>(2000, 0.0f)) << "the end of the data is there";
}

}  // namespace
