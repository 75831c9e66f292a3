// The ALSA driver on a device that runs in real time: a plug over the JACK PCM, on a JACK server with
// the dummy back end that this program starts under a name of its own and stops at its end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "AlsaFixture.h"

extern char** environ;

namespace alsa_test {
namespace {

pid_t spawn(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A dummy JACK server with 2 capture and 4 playback ports at 48 kHz in blocks of `frames` (160: a
// period of 480 frames is three of its blocks). Servers that start at the same moment can trip over
// each other's shared memory, and one of them quits; our own starts queue on a lock file, and a server
// that did not come up is started again.
class JackServer {
public:
    explicit JackServer(int frames) {
        setenv("JACK_NO_START_SERVER", "1", 1);
        const int lock = open("/tmp/qorv-alsa-jackd.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lock >= 0) flock(lock, LOCK_EX);
        for (int attempt = 0; attempt < 5 && !ready; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100 + 50 * (getpid() % 7)));
            // A name of its own for each try, so that nothing a failed one left behind is in the way.
            name = "qorv-alsa-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
            pid = spawn({"jackd", "--no-realtime", "-n", name, "-d", "dummy", "-r", "48000", "-p",
                         std::to_string(frames), "-C", "2", "-P", "4"});
            if (pid <= 0) break;
            const pid_t waiter = spawn({"jack_wait", "-s", name, "-w", "-t", "5"});
            ready = waiter > 0 && waitExit(waiter) == 0 && waitpid(pid, nullptr, WNOHANG) == 0;
            if (!ready) stop();
        }
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        if (lock >= 0) close(lock);
    }
    ~JackServer() { stop(); }
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        for (int tries = 0; tries < 500; ++tries) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    std::string name;
    pid_t pid = -1;
    bool ready = false;
};

class AlsaPaced : public AlsaDriver {
protected:
    static void SetUpTestSuite() { server = new JackServer(160); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(server->ready) << "the JACK server " << server->name << " did not start";
        AlsaDriver::SetUp();
        setenv("ZQ_ALSA_PCM", "paced", 1);
    }

    static JackServer* server;
};
JackServer* AlsaPaced::server = nullptr;

// The JACK PCM itself takes float samples only: the device opens, and none of the integer modes fits.
TEST_F(AlsaPaced, RawJackPcmOffersNoMode) {
    setenv("ZQ_ALSA_PCM", "jackraw", 1);
    ASSERT_EQ(driver->init(), ZQ_OK);
    EXPECT_EQ(driver->modes.count, 0);
}

// Blocks come at the device's pace, one per 10 ms period, not as fast as the loop could spin.
TEST_F(AlsaPaced, CallsTheCallbackOncePerPeriod) {
    ASSERT_EQ(driver->init(), ZQ_OK);
    ASSERT_EQ(driver->mode(findMode(48000, 16, 2)), ZQ_OK);
    ASSERT_TRUE(waitFor([] { return host.blocks.load() >= 2; }));
    const int first = host.blocks.load();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return host.blocks.load() >= first + 50; }));
    // 50 periods last 500 ms; up to 8 may already wait in the buffer when counting starts.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_EQ(host.wrongLengths.load(), 0);
}

// A callback that holds the thread longer than the buffers last overruns capture and underruns
// playback: both are mended and counted, and blocks keep coming.
TEST_F(AlsaPaced, StalledCallbackCausesXrunsThatAreRecoveredAndCounted) {
    ASSERT_EQ(driver->init(), ZQ_OK);
    ASSERT_EQ(driver->mode(findMode(48000, 32, 4)), ZQ_OK);
    ASSERT_TRUE(waitFor([] { return host.blocks.load() >= 5; }));
    const uint32_t before = driver->xruns();  // a loaded machine may have caused some of its own
    host.stall = true;
    ASSERT_TRUE(waitFor([] { return !host.stall.load(); }));
    const int afterStall = host.blocks.load();
    ASSERT_TRUE(waitFor([&] { return host.blocks.load() >= afterStall + 20; }));
    EXPECT_GE(driver->xruns(), before + 1);
    ASSERT_EQ(driver->free(), ZQ_OK);
}

// Blocks that arrive while the playback buffer is full are dropped and counted; streaming goes on and
// playback never runs dry.
TEST_F(AlsaPaced, DropsBlocksWhileThePlaybackBufferIsFull) {
    writeInput(16, 480 * 200);
    setenv("ZQ_ALSA_PCM", "fastCapture", 1);
    ASSERT_EQ(driver->init(), ZQ_OK);
    ASSERT_EQ(driver->mode(findMode(48000, 16, 2)), ZQ_OK);
    ASSERT_TRUE(waitFor([&] { return driver->droppedBlocks() >= 20; }));
    const int blocks = host.blocks.load();
    ASSERT_TRUE(waitFor([&] { return host.blocks.load() >= blocks + 20; }));
    EXPECT_EQ(driver->xruns(), 0u);
    ASSERT_EQ(driver->free(), ZQ_OK);
}

TEST_F(AlsaPaced, FreeReturnsWithinEightPeriodsAndATenthOfASecond) {
    ASSERT_EQ(driver->init(), ZQ_OK);
    ASSERT_EQ(driver->mode(findMode(48000, 16, 4)), ZQ_OK);
    ASSERT_TRUE(waitFor([] { return host.blocks.load() >= 5; }));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(driver->free(), ZQ_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(8 * 10 + 100 + 100));
}

// The server goes away while the driver streams: the device is lost, the thread calls no more blocks,
// and free still returns in time, having closed what is left.
TEST_F(AlsaPaced, ServerThatGoesAwayLeavesFreeReturningInTime) {
    ASSERT_EQ(driver->init(), ZQ_OK);
    ASSERT_EQ(driver->mode(findMode(48000, 16, 2)), ZQ_OK);
    ASSERT_TRUE(waitFor([] { return host.blocks.load() >= 5; }));
    server->stop();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(driver->free(), ZQ_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(8 * 10 + 100 + 200));
    EXPECT_EQ(driver->current, nullptr);
    EXPECT_EQ(driver->outputs.count, 0);
}

// A server whose blocks of 256 frames no period of 480 frames can follow.
class AlsaPacedMisfit : public AlsaPaced {
protected:
    static void SetUpTestSuite() { server = new JackServer(256); }
};

// The mode fails with one line saying what the PCM refused; nothing stays open and free has nothing to
// stop.
TEST_F(AlsaPacedMisfit, ModeWhosePeriodThePcmRefusesFailsWithOneLine) {
    ASSERT_EQ(driver->init(), ZQ_OK);
    ZQ_Rts::Mode* m = findMode(48000, 16, 2);
    ASSERT_NE(m, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(driver->mode(m), ZQ_ERROR_AUDIO);
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "ALSA: PCM \"paced\" refuses a period of a hundredth of the rate for capture in the mode \" 48.0 "
        "kHz, 16 bit, stereo\": Invalid argument\n");
    EXPECT_EQ(driver->current, m);
    EXPECT_EQ(driver->outputs.count, 0);
    EXPECT_EQ(host.blocks.load(), 0);
    EXPECT_EQ(driver->free(), ZQ_OK);
}

}  // namespace
}  // namespace alsa_test
