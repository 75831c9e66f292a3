// The wave driver on Wine's wave devices, which reach ALSA's "default" PCM: the HOME that the build
// gives these tests configures it to capture from in.raw and play into out.raw of that folder. Probing
// opens 48 devices and takes seconds under Wine, so the suite probes once and every test uses the one
// initialised driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <windows.h>

#include "ZQ/Rts/Win32.h"
#include "tests/support/WaitFor.h"

namespace {

const std::string kHome = QORV_WAVE_HOME;

std::atomic<ZQ_Rts*> selected{nullptr};
std::atomic<int> blocks{0};
std::atomic<int> unpointed{0};  // blocks with a channel whose data was null

// Inputs go to the outputs of the same position, and the back pair again gets the front pair's inputs.
void copyInputsToOutputs() {
    ZQ_Rts* driver = selected.load();
    if (!driver || !driver->current) return;
    ZQ_Rts::Chan* in[2] = {};
    int inCount = 0;
    bool missing = false;
    driver->inputs.forEach<ZQ_Rts::Chan>([&](ZQ_Rts::Chan* chan) {
        if (inCount < 2) in[inCount++] = chan;
        missing |= chan->data == nullptr;
    });
    int j = 0;
    driver->outputs.forEach<ZQ_Rts::Chan>([&](ZQ_Rts::Chan* chan) {
        missing |= chan->data == nullptr;
        if (inCount == 2) ZQ_Rts::copyBuffer(chan, in[j++ % 2]);
    });
    if (missing) unpointed.fetch_add(1);
    blocks.fetch_add(1);
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Frames of `frameBytes` that are not all zero: the device pads with silence where it ran dry, and a
// random frame is never all zero.
std::vector<uint8_t> soundingFrames(const std::vector<uint8_t>& bytes, size_t frameBytes) {
    std::vector<uint8_t> kept;
    for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        bool zero = true;
        for (size_t i = 0; i < frameBytes; ++i) zero &= bytes[at + i] == 0;
        if (!zero)
            kept.insert(kept.end(), bytes.begin() + static_cast<long>(at),
                        bytes.begin() + static_cast<long>(at + frameBytes));
    }
    return kept;
}

class WaveDriver : public testing::Test {
protected:
    static void SetUpTestSuite() {
        writeInput(1);
        ASSERT_EQ(ZQ_Rts_Win32::classInit(copyInputsToOutputs), ZQ_OK);
        driver = static_cast<ZQ_Rts_Win32*>(ZQ_Rts_Win32::drivers.head.next->owner);
        ASSERT_EQ(driver->init(), ZQ_OK);
        selected = driver;
    }
    static void TearDownTestSuite() {
        selected = nullptr;
        if (driver) driver->exit();
        ZQ_Rts_Win32::classExit();
        driver = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(driver, nullptr);
        blocks = 0;
        unpointed = 0;
    }
    void TearDown() override {
        if (driver && driver->current) {
            EXPECT_EQ(driver->free(), ZQ_OK);
        }
    }

    // The capture file: `seconds` of 48 kHz 16-bit stereo, varied and reproducible; no playback yet.
    static void writeInput(int seconds) {
        std::mt19937 random(16);
        input.resize(static_cast<size_t>(seconds) * 48000 * 4);
        for (uint8_t& byte : input) byte = static_cast<uint8_t>(random());
        std::ofstream(kHome + "/in.raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
        std::remove((kHome + "/out.raw").c_str());
    }

    static ZQ_Rts::Mode* findMode(int rate, int bits, int channels) {
        ZQ_Rts::Mode* found = nullptr;
        driver->modes.forEach<ZQ_Rts::Mode>([&](ZQ_Rts::Mode* m) {
            if (!found && m->rate == rate && m->bits == bits && m->channels == channels) found = m;
        });
        return found;
    }

    static std::vector<std::string> names(ZQ_Chain& chans) {
        std::vector<std::string> found;
        chans.forEach<ZQ_Rts::Chan>([&](ZQ_Rts::Chan* chan) { found.emplace_back(chan->name); });
        return found;
    }

    static inline ZQ_Rts_Win32* driver = nullptr;
    static inline std::vector<uint8_t> input;
};

TEST(WaveClass, RegistersOneDriverNamedWindowsAndRemovesIt) {
    const int before = ZQ_Rts_instances.count;
    ASSERT_EQ(ZQ_Rts_Win32::classInit(copyInputsToOutputs), ZQ_OK);
    ASSERT_EQ(ZQ_Rts_Win32::drivers.count, 1);
    ASSERT_EQ(ZQ_Rts_instances.count, before + 1);
    EXPECT_STREQ(static_cast<ZQ_Rts*>(ZQ_Rts_instances.tail.prev->owner)->name, "Windows");
    ZQ_Rts_Win32::classExit();
    EXPECT_EQ(ZQ_Rts_Win32::drivers.count, 0);
    EXPECT_EQ(ZQ_Rts_instances.count, before);
}

// Wine's devices convert every format they are given, so each width, rate and output count is a mode.
TEST_F(WaveDriver, ProbesEveryWidthRateAndOutputCountInOrder) {
    std::vector<std::string> modeNames;
    std::vector<int> blockLengths;
    driver->modes.forEach<ZQ_Rts::Mode>([&](ZQ_Rts::Mode* m) {
        modeNames.emplace_back(m->name);
        blockLengths.push_back(m->block);
    });
    ASSERT_EQ(modeNames.size(), 24u);
    const char* expected[][2] = {{" 48.0 kHz, 32 bit, quadro", " 48.0 kHz, 32 bit, stereo"},
                                 {" 96.0 kHz, 32 bit, quadro", " 96.0 kHz, 32 bit, stereo"},
                                 {"192.0 kHz, 32 bit, quadro", "192.0 kHz, 32 bit, stereo"},
                                 {" 44.1 kHz, 32 bit, quadro", " 44.1 kHz, 32 bit, stereo"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(modeNames[2 * i], expected[i][0]);
        EXPECT_EQ(modeNames[2 * i + 1], expected[i][1]);
    }
    EXPECT_EQ(modeNames[8], " 48.0 kHz, 24 bit, quadro");
    EXPECT_EQ(modeNames[16], " 48.0 kHz, 16 bit, quadro");
    EXPECT_EQ(modeNames[23], " 44.1 kHz, 16 bit, stereo");
    EXPECT_EQ((std::vector<int>(blockLengths.begin(), blockLengths.begin() + 8)),
              (std::vector<int>{480, 480, 960, 960, 1920, 1920, 441, 441}));
    EXPECT_EQ(names(driver->inputs), (std::vector<std::string>{"Left", "Right"}));
    EXPECT_EQ(driver->outputs.count, 0);
}

// A known input comes out unchanged through the copying callback, in order, with nothing but silence
// and missing frames between: a second buffer sent to deepen a queue that ran low is silent, and the
// device plays silence where its queue runs dry. On a loaded machine the queue runs low now and then,
// so this also shows that no earlier block is ever played again.
TEST_F(WaveDriver, StreamsTheInputUnchangedThroughACopyingCallback) {
    ZQ_Rts::Mode* m = findMode(48000, 16, 2);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(driver->mode(m), ZQ_OK);
    EXPECT_EQ(names(driver->outputs), (std::vector<std::string>{"Left front", "Right front"}));
    driver->outputs.forEach<ZQ_Rts::Chan>([&](ZQ_Rts::Chan* chan) {
        EXPECT_EQ(chan->format, 0x1004u);
        EXPECT_EQ(chan->count, 480);
    });
    // Playback goes at the device's pace, so the file grows over a few hundred milliseconds.
    std::vector<uint8_t> played;
    EXPECT_TRUE(zq_test::waitFor([&] {
        played = soundingFrames(readFile(kHome + "/out.raw"), 4);
        return played.size() >= 20u * 480 * 4;
    }));
    ASSERT_EQ(driver->free(), ZQ_OK);
    EXPECT_EQ(unpointed.load(), 0);
    played = soundingFrames(readFile(kHome + "/out.raw"), 4);
    ASSERT_GE(played.size(), 20u * 480 * 4);
    const std::vector<uint8_t> sent = soundingFrames(input, 4);
    ASSERT_LE(played.size(), sent.size());
    // Frames may be missing from the playback, never changed, repeated or out of order: a block that
    // the driver dropped (its output queue was full, as a loaded machine can make it) is missing as a
    // whole, and on a loaded machine Wine's capture from the test's file device loses a few frames now
    // and then ("requested more frames than pcm buffer"). So each played frame must be found again in
    // the input after the one played before it. The input is random, so a changed block cannot pass.
    const size_t frame = 4;
    size_t at = 0, from = 0;
    long gaps = 0;
    for (; at < played.size(); at += frame) {
        size_t found = from;
        while (found < sent.size() && !std::equal(played.begin() + static_cast<long>(at),
                                                  played.begin() + static_cast<long>(at + frame),
                                                  sent.begin() + static_cast<long>(found)))
            found += frame;
        if (found >= sent.size()) break;
        if (found != from) ++gaps;
        from = found + frame;
    }
    EXPECT_EQ(at, played.size()) << "played frame " << at / frame << " of " << played.size() / frame
                                 << " is not in the input after frame " << from / frame << " (" << gaps
                                 << " gaps before it, " << driver->droppedBlocks() << " blocks dropped)";
}

// With four outputs the back pair exists, in the same interleaved buffer as the front pair.
TEST_F(WaveDriver, AQuadroModeHasFourOutputsInOneFrame) {
    ZQ_Rts::Mode* m = findMode(48000, 24, 4);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(driver->mode(m), ZQ_OK);
    EXPECT_EQ(names(driver->outputs),
              (std::vector<std::string>{"Left front", "Right front", "Left back", "Right back"}));
    driver->outputs.forEach<ZQ_Rts::Chan>([&](ZQ_Rts::Chan* chan) { EXPECT_EQ(chan->format, 0x180Cu); });
    driver->inputs.forEach<ZQ_Rts::Chan>([&](ZQ_Rts::Chan* chan) { EXPECT_EQ(chan->format, 0x1806u); });
    ASSERT_TRUE(zq_test::waitFor([] { return blocks.load() >= 3; }));
}

// free waits for the eight input buffers to come back, then 100 ms, and closes both devices; the
// driver then streams again in another mode.
TEST_F(WaveDriver, FreeReturnsWithinEightBlocksAndAPauseAndStreamsAgain) {
    for (auto [rate, channels] : {std::pair{48000, 2}, std::pair{44100, 4}}) {
        SCOPED_TRACE(rate);
        ZQ_Rts::Mode* m = findMode(rate, 16, channels);
        ASSERT_NE(m, nullptr);
        blocks = 0;
        ASSERT_EQ(driver->mode(m), ZQ_OK);
        ASSERT_TRUE(zq_test::waitFor([] { return blocks.load() >= 5; }));
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(driver->free(), ZQ_OK);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, std::chrono::milliseconds(100));
        EXPECT_LT(took, std::chrono::milliseconds(80 + 100 + 700));
        EXPECT_EQ(driver->current, nullptr);
        EXPECT_EQ(driver->outputs.count, 0);
        const int after = blocks.load();
        Sleep(50);
        EXPECT_EQ(blocks.load(), after);
    }
}

// Without its capture file the input device cannot open: the mode fails with nothing left open, the
// base has made it current all the same, and free after it releases nothing twice.
TEST_F(WaveDriver, AModeThatCannotOpenTheInputLeavesNothingOpen) {
    ZQ_Rts::Mode* m = findMode(48000, 16, 2);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(std::rename((kHome + "/in.raw").c_str(), (kHome + "/in.raw.away").c_str()), 0);
    const ZQ_result opened = driver->mode(m);
    ASSERT_EQ(std::rename((kHome + "/in.raw.away").c_str(), (kHome + "/in.raw").c_str()), 0);
    EXPECT_EQ(opened, ZQ_ERROR_AUDIO_CANNOT_OPEN);
    EXPECT_EQ(driver->current, m);
    Sleep(50);
    EXPECT_EQ(blocks.load(), 0);
    EXPECT_EQ(driver->free(), ZQ_OK);
    EXPECT_EQ(driver->current, nullptr);
    EXPECT_EQ(driver->outputs.count, 0);
    ASSERT_EQ(driver->mode(m), ZQ_OK);
    EXPECT_TRUE(zq_test::waitFor([] { return blocks.load() >= 3; }));
}

}  // namespace
