// The library effects end to end: each in a script that the console's stream mode runs over a small raw
// file, as a user would, and the file it writes compared with the same pipe run in this process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/sound/PipeFixture.h"
#include "tests/support/Program.h"

namespace {

namespace fs = std::filesystem;

// The script's "-bl" and the pipe built in this process both use this length, so both cut the
// signal at the same frames.
constexpr int32_t kBlock = 256;
// 7 * 256 = 1792, which leaves 208 frames for the last block.
constexpr int32_t kFrames = 2000;  // seven whole blocks and a short one
// The console gets this as "--rate" and the effect in this process as "-clock"; the two must agree
// for the samples to match.
constexpr int32_t kRate = 48000;

// The effect's command, its buffers written as IN1, IN2, OUT1 and OUT2.
struct StreamRow {
    // Becomes the test's name, so it must be unique and made of letters and digits.
    const char* label;
    // Also the channel count of the raw input file, whose frames hold one sample for each input.
    int inputs;
    int outputs;
    const char* effect;
};

void PrintTo(const StreamRow& row, std::ostream* os) { *os << row.label; }

// The search goes on after the inserted text, so a replacement that contains the word is not
// replaced again. The word must not be empty, and it matches inside longer ones: "IN1" would also
// hit "IN10", so the rows keep to single digits.
std::string replaced(std::string text, const std::string& word, const std::string& by) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
    return text;
}

// A busy signal with full-scale peaks, interleaved for `channels` channels.
std::vector<int32_t> signalOf(int channels) {
    std::vector<int32_t> samples;
    // A fixed seed gives the same samples on every run; the unsigned arithmetic below wraps by
    // definition.
    uint32_t noise = 2024u;
    for (int32_t i = 0; i < kFrames; ++i) {
        for (int c = 0; c < channels; ++c) {
            noise = noise * 1664525u + 1013904223u;
            // A sawtooth from -200 to 199 steps, so at most 500000000 either way; at frame 10 of
            // the second channel, 480 % 400 - 200 = -120 gives -300000000. The hiss adds less than
            // 17 million, so the sum cannot overflow.
            const int32_t tone = static_cast<int32_t>((i * (37 + 11 * c)) % 400 - 200) * 2500000;
            const int32_t hiss = static_cast<int32_t>(noise >> 7) - (1 << 24);
            // Frames 7, 308 and so on to 1813 carry the peaks: the lowest value in the first
            // channel and the highest in the second, in the same frame, so that two-input effects
            // meet both extremes at once.
            samples.push_back(i % 301 == 7 ? (c ? INT32_MAX : INT32_MIN) : tone + hiss);
        }
    }
    return samples;
}

// WithParamInterface adds the row to a fixture that already has its own base class.
class LibraryStream : public PipeFixture, public ::testing::WithParamInterface<StreamRow> {
protected:
    void SetUp() override {
        PipeFixture::SetUp();
        // An array, not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's.
        char pattern[] = "/tmp/zq-library-stream-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // With an error code the removal does not throw, so the base class is still torn down
        // after it.
        fs::remove_all(folder, ignored);
        PipeFixture::TearDown();
    }

    // The script the console runs: named buffers in and out around the effect.
    static std::string scriptOf(const StreamRow& row) {
        // For the KoefMul row this gives "in1 = ZQ_Buffer -t in1", "out1 = ZQ_Buffer -t out1" and
        // "ZQ_Effect_Koef -i $in1 -o $out1 -oper mul -k 3.5", between the pipe's "-b" and "-e".
        // The files are not mentioned: they are given on the command line.
        std::string text = "pipe = ZQ_Soundpipe -bl " + std::to_string(kBlock) + " -b\n";
        std::string effect = row.effect;
        for (int c = 1; c <= row.inputs; ++c) {
            const std::string k = std::to_string(c);
            text += "in" + k + " = ZQ_Buffer -t in" + k + "\n";
            effect = replaced(effect, "IN" + k, "$in" + k);
        }
        for (int c = 1; c <= row.outputs; ++c) {
            const std::string k = std::to_string(c);
            text += "out" + k + " = ZQ_Buffer -t out" + k + "\n";
            effect = replaced(effect, "OUT" + k, "$out" + k);
        }
        return text + effect + "\nZQ_Soundpipe $pipe -e\n";
    }

    // The same pipe built here, the effect's command given the buffers' handles, run block by block
    // with the last block shortened as the stream mode does; the outputs interleaved.
    std::vector<int32_t> inProcess(const StreamRow& row, const std::vector<int32_t>& input) {
        ZQ_Soundpipe* pipe = makePipe(kBlock);
        std::vector<ZQ_Buffer*> ins, outs;
        std::string effect = row.effect;
        char handle[32];
        for (int c = 1; c <= row.inputs; ++c) {
            ins.push_back(makeBuffer());
            // Writes the handle as the console prints it, "0x" and capital digits; 32 characters
            // leave ample room for a 64-bit address.
            std::snprintf(handle, sizeof handle, "0x%" PRIXPTR, reinterpret_cast<std::uintptr_t>(ins.back()));
            effect = replaced(effect, "IN" + std::to_string(c), handle);
        }
        for (int c = 1; c <= row.outputs; ++c) {
            outs.push_back(makeBuffer());
            std::snprintf(handle, sizeof handle, "0x%" PRIXPTR,
                          reinterpret_cast<std::uintptr_t>(outs.back()));
            effect = replaced(effect, "OUT" + std::to_string(c), handle);
        }
        ZQ_Effect* made = make<ZQ_Effect>(effect.c_str());
        EXPECT_EQ(1, askInt("%o -e", pipe));
        // An empty result makes the caller's size check fail, instead of a null effect being used
        // below.
        if (!made) return {};
        EXPECT_EQ(ZQ_OK, run("ZQ_Effect %o -clock %i", made, kRate));

        std::vector<int32_t> result;
        for (int32_t start = 0; start < kFrames; start += kBlock) {
            const int32_t n = std::min(kBlock, kFrames - start);
            // The last block starts at 1792 and has 208 frames. The same pipe runs every block, so
            // what an effect remembers carries over from one to the next.
            pipe->blockLength = n;
            for (int c = 0; c < row.inputs; ++c)
                for (int32_t i = 0; i < n; ++i) ins[c]->primary[i] = input[(start + i) * row.inputs + c];
            pipe->process();
            for (int32_t i = 0; i < n; ++i)
                for (ZQ_Buffer* out : outs) result.push_back(out->primary[i]);
        }
        return result;
    }

    fs::path folder;
};

TEST_P(LibraryStream, ConsoleWritesWhatThePipeGivesInProcess) {
    const StreamRow& row = GetParam();
    const std::vector<int32_t> input = signalOf(row.inputs);
    const fs::path in = folder / "in.raw", out = folder / "out.raw", script = folder / "effect.spc";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // console opens it; the script is written the same way.
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size() * 4));
    std::ofstream(script) << scriptOf(row);

    const zq_test::ProgramRun console =
        zq_test::runProgram(SPCPP_PROGRAM, {"--raw", std::to_string(row.inputs), "--rate",
                                            std::to_string(kRate), "--in", in, "--out", out, script});
    ASSERT_EQ(0, console.exitCode) << console.out << console.errors;
    const std::string bytes = zq_test::slurp(out);
    std::vector<int32_t> written(bytes.size() / 4);
    // Copied, since the string's bytes need not be aligned for int32_t.
    std::memcpy(written.data(), bytes.data(), written.size() * 4);

    const std::vector<int32_t> expected = inProcess(row, input);
    ASSERT_EQ(static_cast<std::size_t>(kFrames * row.outputs), expected.size());
    ASSERT_EQ(expected.size(), written.size());
    // The match is exact, with no tolerance. ASSERT stops at the first difference, which would
    // otherwise be followed by thousands.
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(expected[i], written[i]) << "sample " << i;
}

// Ampdet has two outputs, so 4000 samples are compared for it. Exp reads no input, yet its row
// counts one: the input file still sets how many frames are streamed.
INSTANTIATE_TEST_SUITE_P(
    Effects, LibraryStream,
    ::testing::Values(
        StreamRow{"OperAdd", 2, 1, "ZQ_Effect_Oper -i1 IN1 -i2 IN2 -o OUT1 -oper add"},
        StreamRow{"OperMulSub", 2, 1, "ZQ_Effect_Oper -i1 IN1 -i2 IN2 -o OUT1 -oper mul -mode sub"},
        StreamRow{"OperDiv", 2, 1, "ZQ_Effect_Oper -i1 IN1 -i2 IN2 -o OUT1 -oper div"},
        StreamRow{"KoefMul", 1, 1, "ZQ_Effect_Koef -i IN1 -o OUT1 -oper mul -k 3.5"},
        StreamRow{"KoefDivSbn", 1, 1, "ZQ_Effect_Koef -i IN1 -o OUT1 -oper div -k -0.25 -mode sbn"},
        StreamRow{"Gtzero", 1, 1, "ZQ_Effect_Gtzero -i IN1 -o OUT1 -l -1000000"},
        StreamRow{"Ltzero", 1, 1, "ZQ_Effect_Ltzero -i IN1 -o OUT1 -l 5000000"},
        StreamRow{"Dist", 1, 1, "ZQ_Effect_Dist -i IN1 -o OUT1 -d 0.5 -s 0.3 -k 0.01"},
        StreamRow{"DistAsymmetric", 1, 1, "ZQ_Effect_Dist -i IN1 -o OUT1 -d 1 -s 0.8 -k 0.2 -l 1"},
        StreamRow{"Ampdet", 1, 2, "ZQ_Effect_Ampdet -i IN1 -o OUT1 -a OUT2 -f1 50 -f2 5 -mode adn"},
        StreamRow{"Bapass", 1, 1, "ZQ_Effect_Bapass -i IN1 -o OUT1 -f 1000 -q 0.4 -mode add"},
        StreamRow{"Exp", 1, 1, "ZQ_Gener_Exp -o OUT1 -beg 0.01 -time 0.005"}),
    [](const auto& info) { return std::string(info.param.label); });

// The noise comes from the program's one sequence, whose place differs between two processes, so the
// console's noise is checked for what every run shares.
TEST(LibraryStreamNoise, WhiteNoiseFillsTheOutputInSteps) {
    char pattern[] = "/tmp/zq-library-noise-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const fs::path folder = pattern, out = folder / "out.raw", script = folder / "noise.spc";
    std::ofstream(script)
        << "pipe = ZQ_Soundpipe -bl 256 -b\nout = ZQ_Buffer -t out\nZQ_Gener_White -o $out\n"
           "ZQ_Soundpipe $pipe -e\n";
    const zq_test::ProgramRun console = zq_test::runProgram(
        SPCPP_PROGRAM, {"--raw", "1", "--rate", "48000", "--frames", "2000", "--out", out, script});
    // EXPECT and not ASSERT, so that a failed run still reaches the removal of the folder; the
    // checks that can end the test come after it.
    EXPECT_EQ(0, console.exitCode) << console.out << console.errors;
    const std::string bytes = zq_test::slurp(out);
    std::vector<int32_t> written(bytes.size() / 4);
    std::memcpy(written.data(), bytes.data(), written.size() * 4);
    fs::remove_all(folder);
    ASSERT_EQ(2000u, written.size());
    int32_t lowest = INT32_MAX, highest = INT32_MIN;
    for (const int32_t v : written) {
        // The remainder is 0 for negative multiples of 65536 as well.
        ASSERT_EQ(0, v % 65536) << v;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // The limits are -16384 and 16383 steps of 65536.
    EXPECT_GE(lowest, -1073741824);
    EXPECT_LE(highest, 1073676288);
    // Beyond 1000000000 lie 1126 of the 32768 steps at the low end. If all are equally likely,
    // about 69 of 2000 samples fall there, so missing them all is next to impossible.
    EXPECT_LT(lowest, -1000000000);
    EXPECT_GT(highest, 1000000000);
}

}  // namespace
