// The ALSA driver against PCMs of the test's own configuration (see AlsaFixture.h).
#include <dirent.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "AlsaFixture.h"
#include "tests/support/Program.h"

namespace alsa_test {
namespace {

int openDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) ++count;
        closedir(dir);
    }
    return count;
}

TEST(AlsaClass, RegistersOneDriverNamedAlsaAndRemovesIt) {
    const int before = ZQ_Rts_instances.count;
    ASSERT_EQ(ZQ_Rts_Alsa::classInit(copyInputsToOutputs), ZQ_OK);
    ASSERT_EQ(ZQ_Rts_Alsa::drivers.count, 1);
    ASSERT_EQ(ZQ_Rts_instances.count, before + 1);
    auto* driver = static_cast<ZQ_Rts*>(ZQ_Rts_instances.tail.prev->owner);
    EXPECT_STREQ(driver->name, "ALSA");
    ZQ_Rts_Alsa::classExit();
    EXPECT_EQ(ZQ_Rts_Alsa::drivers.count, 0);
    EXPECT_EQ(ZQ_Rts_instances.count, before);
}

TEST_F(AlsaDriver, ProbesEveryWidthRateAndPlaybackCountInOrder) {
    ASSERT_EQ(driver->init(), ZQ_OK);
    std::vector<std::string> names;
    std::vector<int> blocks;
    driver->modes.forEach<ZQ_Rts::Mode>([&](ZQ_Rts::Mode* m) {
        names.emplace_back(m->name);
        blocks.push_back(m->block);
    });
    ASSERT_EQ(names.size(), 24u);
    EXPECT_EQ(names[0], " 48.0 kHz, 32 bit, quadro");
    EXPECT_EQ(names[1], " 48.0 kHz, 32 bit, stereo");
    EXPECT_EQ(names[2], " 96.0 kHz, 32 bit, quadro");
    EXPECT_EQ(names[4], "192.0 kHz, 32 bit, quadro");
    EXPECT_EQ(names[7], " 44.1 kHz, 32 bit, stereo");
    EXPECT_EQ(names[8], " 48.0 kHz, 24 bit, quadro");
    EXPECT_EQ(names[23], " 44.1 kHz, 16 bit, stereo");
    EXPECT_EQ((std::vector<int>(blocks.begin(), blocks.begin() + 8)),
              (std::vector<int>{480, 480, 960, 960, 1920, 1920, 441, 441}));
    std::vector<std::string> inputs;
    driver->inputs.forEach<ZQ_Rts::Chan>([&](ZQ_Rts::Chan* chan) { inputs.emplace_back(chan->name); });
    EXPECT_EQ(inputs, (std::vector<std::string>{"Left", "Right"}));
    EXPECT_EQ(driver->outputs.count, 0);
}

TEST_F(AlsaDriver, ProbingLeavesNoDeviceOpen) {
    const int before = openDescriptors();
    ASSERT_EQ(driver->init(), ZQ_OK);
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(AlsaDriver, OpensThePcmNamedDefaultWithoutTheVariable) {
    unsetenv("ZQ_ALSA_PCM");
    EXPECT_STREQ(ZQ_Rts_Alsa::pcmName(), "default");
    ASSERT_EQ(driver->init(), ZQ_OK);
    EXPECT_EQ(driver->modes.count, 24);
}

// A PCM that cannot open offers no mode, and init still succeeds quietly.
TEST_F(AlsaDriver, ProbingAnUnusablePcmFindsNoMode) {
    for (const char* pcm : {"qorv_no_such_pcm", "unopenable"}) {
        SCOPED_TRACE(pcm);
        setenv("ZQ_ALSA_PCM", pcm, 1);
        testing::internal::CaptureStderr();
        ASSERT_EQ(driver->init(), ZQ_OK);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(driver->modes.count, 0);
        EXPECT_EQ(driver->inputs.count, 2);
        driver->exit();
    }
}

struct StreamCase {
    int bits;
    int channels;
};

class AlsaStreaming : public AlsaDriver, public testing::WithParamInterface<StreamCase> {};

// Each captured frame reaches the played file unchanged, after the prefill's silence, in every channel.
TEST_P(AlsaStreaming, CopiesCapturedSamplesToPlaybackUnchanged) {
    const auto [bits, channels] = GetParam();
    const size_t period = 480, sampleBytes = static_cast<size_t>(bits / 8);
    const int checkedBlocks = 20;
    // Ten times the checked blocks: capture repeats stale data once the file is used up.
    writeInput(bits, period * 200);
    ASSERT_EQ(driver->init(), ZQ_OK);
    ZQ_Rts::Mode* m = findMode(48000, bits, channels);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(driver->mode(m), ZQ_OK);
    EXPECT_FALSE(driver->linked());  // plug-in PCMs refuse the link
    ASSERT_EQ(driver->outputs.count, channels);
    uint32_t formats[2] = {};
    driver->inputs.forEach<ZQ_Rts::Chan>([&](ZQ_Rts::Chan* chan) { formats[0] = chan->format; });
    driver->outputs.forEach<ZQ_Rts::Chan>([&](ZQ_Rts::Chan* chan) { formats[1] = chan->format; });
    EXPECT_EQ(formats[0], static_cast<uint32_t>(2 * sampleBytes | bits << 8));
    EXPECT_EQ(formats[1], static_cast<uint32_t>(channels * sampleBytes | bits << 8));
    ASSERT_TRUE(waitFor([] { return host.blocks.load() >= checkedBlocks; }));
    ASSERT_EQ(driver->free(), ZQ_OK);
    EXPECT_EQ(driver->current, nullptr);
    EXPECT_EQ(driver->outputs.count, 0);
    EXPECT_EQ(host.wrongLengths.load(), 0);
    EXPECT_EQ(host.unpointed.load(), 0);
    EXPECT_EQ(driver->xruns(), 0u);

    const std::vector<uint8_t> played = playedBytes();
    const size_t frameOut = channels * sampleBytes, frameIn = 2 * sampleBytes;
    const size_t prefill = 2 * period;
    ASSERT_GE(played.size(), (prefill + checkedBlocks * period) * frameOut);
    EXPECT_EQ(std::vector<uint8_t>(played.begin(), played.begin() + prefill * frameOut),
              std::vector<uint8_t>(prefill * frameOut, 0));
    size_t mismatches = 0;
    for (size_t frame = 0; frame < checkedBlocks * period; ++frame)
        for (int c = 0; c < channels; ++c)
            mismatches += std::memcmp(&played[(prefill + frame) * frameOut + c * sampleBytes],
                                      &input[frame * frameIn + (c % 2) * sampleBytes], sampleBytes) != 0;
    EXPECT_EQ(mismatches, 0u);
}

INSTANTIATE_TEST_SUITE_P(WidthsAndPlaybackChannels, AlsaStreaming,
                         testing::Values(StreamCase{32, 2}, StreamCase{32, 4}, StreamCase{24, 2},
                                         StreamCase{24, 4}, StreamCase{16, 2}, StreamCase{16, 4}),
                         [](const testing::TestParamInfo<StreamCase>& info) {
                             return std::to_string(info.param.bits) + "bit" +
                                    std::to_string(info.param.channels) + "ch";
                         });

TEST_F(AlsaDriver, StreamsAgainAfterFree) {
    writeInput(32, 480 * 200);
    ASSERT_EQ(driver->init(), ZQ_OK);
    for (int round = 0; round < 2; ++round) {
        host.blocks = 0;
        ASSERT_EQ(driver->mode(findMode(48000, 32, 4)), ZQ_OK);
        ASSERT_TRUE(waitFor([] { return host.blocks.load() >= 5; }));
        ASSERT_EQ(driver->free(), ZQ_OK);
        EXPECT_EQ(driver->outputs.count, 0);
    }
    EXPECT_EQ(host.wrongLengths.load(), 0);
}

// The audio thread runs with real-time priority where the system grants it to this process, and streams
// all the same where it does not.
TEST_F(AlsaDriver, AudioThreadAsksForRealTimeScheduling) {
    bool granted = false;
    std::thread([&] {
        sched_param priority{};
        priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
        granted = pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) == 0;
    }).join();
    writeInput(16, 480 * 200);
    ASSERT_EQ(driver->init(), ZQ_OK);
    ASSERT_EQ(driver->mode(findMode(48000, 16, 2)), ZQ_OK);
    ASSERT_TRUE(waitFor([] { return host.blocks.load() >= 5; }));
    int policy = -1;
    sched_param priority{};
    ASSERT_EQ(pthread_getschedparam(host.audioThread.load(), &policy, &priority), 0);
    EXPECT_EQ(policy, granted ? SCHED_FIFO : SCHED_OTHER);
    ASSERT_EQ(driver->free(), ZQ_OK);
}

// Without the right to real-time scheduling (no CAP_SYS_NICE, no real-time priority limit) the thread
// streams at normal priority, and nothing is said about it.
TEST(AlsaAudioThread, StreamsQuietlyWithoutRealTimeScheduling) {
    const zq_test::ProgramRun run =
        zq_test::runProgram("/usr/bin/setpriv", {"--bounding-set", "-sys_nice", "--inh-caps", "-sys_nice",
                                                 "/usr/bin/prlimit", "--rtprio=0", ALSA_MARKED_STREAM});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "other\n");
    EXPECT_EQ(run.errors, "");
}

// A PCM that cannot be opened when the mode is set fails it with one line naming the PCM and the reason;
// the mode stays current until free, which then has nothing to close.
TEST_F(AlsaDriver, ModeOnAPcmThatCannotOpenFailsWithOneLine) {
    struct Case {
        const char* pcm;
        const char* reason;
    };
    for (const Case& c : {Case{"qorv_no_such_pcm", "No such file or directory"},
                          Case{"unopenable", "No such file or directory"}}) {
        SCOPED_TRACE(c.pcm);
        setenv("ZQ_ALSA_PCM", "duplex", 1);
        ASSERT_EQ(driver->init(), ZQ_OK);
        ZQ_Rts::Mode* m = findMode(48000, 16, 2);
        setenv("ZQ_ALSA_PCM", c.pcm, 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(driver->mode(m), ZQ_ERROR_AUDIO_CANNOT_OPEN);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said,
                  std::string("ALSA: cannot open PCM \"") + c.pcm + "\" for capture: " + c.reason + "\n");
        EXPECT_EQ(driver->current, m);
        EXPECT_EQ(driver->outputs.count, 0);
        EXPECT_EQ(host.blocks.load(), 0);
        EXPECT_EQ(driver->free(), ZQ_OK);
        EXPECT_EQ(driver->current, nullptr);
        driver->exit();
    }
}

// free waits for the streaming thread to leave its loop, closes both streams and is back within about
// eight periods and the 100 ms it grants the device.
TEST_F(AlsaDriver, FreeReturnsWithinEightPeriodsAndATenthOfASecond) {
    writeInput(16, 441 * 200);
    ASSERT_EQ(driver->init(), ZQ_OK);
    const int descriptors = openDescriptors();
    ASSERT_EQ(driver->mode(findMode(44100, 16, 2)), ZQ_OK);
    ASSERT_TRUE(waitFor([] { return host.blocks.load() >= 5; }));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(driver->free(), ZQ_OK);
    const auto took = std::chrono::steady_clock::now() - start;
    const int blocksAtFree = host.blocks.load();
    EXPECT_LT(took, std::chrono::milliseconds(8 * 10 + 100 + 100));  // the last 100 ms for a busy machine
    EXPECT_EQ(host.blocks.load(), blocksAtFree);
    EXPECT_EQ(openDescriptors(), descriptors);  // both streams closed
}

}  // namespace
}  // namespace alsa_test
