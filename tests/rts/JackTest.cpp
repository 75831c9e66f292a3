// The JACK driver against real jackd servers with the dummy back end, started by each test under a
// name of its own. Test clients of our own feed a counting signal into the driver's inputs and record
// its outputs; the test host's block callback copies every input to outputs through copyBuffer, as the
// stand-alone program converts its channels.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "JackServer.h"
#include "ZQ/Rts/Jack.h"
#include "ZQ/Rts/JackServers.h"
#include "tests/support/Environment.h"
#include "tests/support/NoSystemCalls.h"
#include "tests/support/Program.h"

namespace {
// Set on the thread that runs the block callback, so that allocations there are told apart.
thread_local bool onAudioThread = false;
std::atomic<long> audioAllocations{0};

void* counted(std::size_t size) {
    if (onAudioThread) audioAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
}  // namespace

void* operator new(std::size_t size) {
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using zq_test::JackServer;
using zq_test::TestClient;
using zq_test::waitFor;

// What the test host saw of the blocks the driver handed it.
struct HostRecord {
    std::atomic<long> blocks{0};
    std::atomic<long> frames{0};
    std::atomic<int> smallest{INT_MAX};
    std::atomic<int> largest{0};
    std::atomic<long> unequalCounts{0};  // blocks whose channels disagreed on their length
    std::atomic<long> refusals{0};       // copies that copyBuffer refused

    void reset() {
        blocks = 0;
        frames = 0;
        smallest = INT_MAX;
        largest = 0;
        unequalCounts = 0;
        refusals = 0;
    }
};

HostRecord seen;
std::atomic<ZQ_Rts*> selected{nullptr};

// Output j gets input j mod (number of inputs).
void hostBlock() {
    onAudioThread = true;
    ZQ_Rts* driver = selected.load(std::memory_order_acquire);
    if (driver == nullptr) return;
    ZQ_Rts::Chan* inputs[ZQ_Rts_Jack::kMaxChannels];
    int inputCount = 0;
    driver->inputs.forEach<ZQ_Rts::Chan>([&](ZQ_Rts::Chan* chan) { inputs[inputCount++] = chan; });
    if (inputCount == 0) return;
    const int length = inputs[0]->count;
    int j = 0;
    long unequal = 0;
    driver->outputs.forEach<ZQ_Rts::Chan>([&](ZQ_Rts::Chan* out) {
        ZQ_Rts::Chan* in = inputs[j++ % inputCount];
        if (out->count != length || in->count != length) ++unequal;
        if (ZQ_Rts::copyBuffer(out, in) != ZQ_OK) seen.refusals.fetch_add(1);
    });
    seen.unequalCounts.fetch_add(unequal);
    seen.blocks.fetch_add(1);
    seen.frames.fetch_add(length);
    if (length < seen.smallest.load()) seen.smallest = length;
    if (length > seen.largest.load()) seen.largest = length;
}

ZQ_Rts_Jack* driverOf(const std::string& server) {
    ZQ_Rts_Jack* found = nullptr;
    ZQ_Rts_instances.forEach<ZQ_Rts>([&](ZQ_Rts* driver) {
        auto* jack = dynamic_cast<ZQ_Rts_Jack*>(driver);
        if (jack != nullptr && server == jack->serverName()) found = jack;
    });
    return found;
}

std::vector<std::string> namesOf(ZQ_Chain& chans) {
    std::vector<std::string> names;
    chans.forEach<ZQ_Rts::Chan>([&](ZQ_Rts::Chan* chan) { names.emplace_back(chan->name); });
    return names;
}

// One server, default for this test's clients, and its driver found by the class initialisation.
class JackDriver : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ready()) << server.problem();
        setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);
        seen.reset();
        ASSERT_EQ(ZQ_Rts_Jack::classInit(hostBlock), ZQ_OK);
        driver = driverOf(server.name());
        ASSERT_NE(driver, nullptr);
    }
    void TearDown() override {
        selected = nullptr;
        if (driver != nullptr && driver->current != nullptr) driver->free();
        if (driver != nullptr) driver->exit();
        ZQ_Rts_Jack::classExit();
    }

    // init, the one mode, and the test host pointed at this driver.
    void startStreaming() {
        ASSERT_EQ(driver->init(), ZQ_OK);
        ASSERT_EQ(driver->modes.count, 1);
        selected = driver;
        ASSERT_EQ(driver->mode(static_cast<ZQ_Rts::Mode*>(driver->modes.head.next->owner)), ZQ_OK);
    }

    // The feeder plays into both inputs, the recorder takes all four outputs.
    void connectSignal() {
        ASSERT_TRUE(feeder.ready() && recorder.ready());
        const std::string ours = driver->clientName();
        ASSERT_TRUE(feeder.feedInto(ours + ":in_1"));
        ASSERT_TRUE(feeder.feedInto(ours + ":in_2"));
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(recorder.recordFrom(ours + ":out_" + std::to_string(i + 1), i));
    }

    bool framesPass(long frames) {
        const long from = seen.frames.load();
        return waitFor([&] { return seen.frames.load() >= from + frames; });
    }

    zq_test::SavedEnvironment environment{"JACK_DEFAULT_SERVER"};
    JackServer server{JackServer::uniqueName("a"), {}};
    TestClient feeder{server.name(), "zqfeed", true, 0};
    TestClient recorder{server.name(), "zqrecord", false, 4};
    ZQ_Rts_Jack* driver = nullptr;
};

TEST_F(JackDriver, OffersTheServersModeAndPhysicalPortsAsChannels) {
    EXPECT_STREQ(driver->name, "JACK");
    ASSERT_EQ(driver->init(), ZQ_OK);
    ASSERT_EQ(driver->modes.count, 1);
    const auto* mode = static_cast<ZQ_Rts::Mode*>(driver->modes.head.next->owner);
    EXPECT_STREQ(mode->name, " 48.0 kHz, 32 bit, stereo");
    EXPECT_EQ(mode->block, 256);
    EXPECT_EQ(namesOf(driver->inputs), (std::vector<std::string>{"system:capture_1", "system:capture_2"}));
    driver->inputs.forEach<ZQ_Rts::Chan>([](ZQ_Rts::Chan* chan) { EXPECT_EQ(chan->format, 0x1002004u); });
    EXPECT_TRUE(driver->outputs.count == 0);

    selected = driver;
    ASSERT_EQ(driver->mode(static_cast<ZQ_Rts::Mode*>(driver->modes.head.next->owner)), ZQ_OK);
    EXPECT_EQ(namesOf(driver->outputs), (std::vector<std::string>{"system:playback_1", "system:playback_2",
                                                                  "system:playback_3", "system:playback_4"}));
    // Our ports are wired to the physical ones.
    const std::string ours = driver->clientName();
    const std::pair<const char*, const char*> wiring[] = {{":in_1", "system:capture_1"},
                                                          {":in_2", "system:capture_2"},
                                                          {":out_1", "system:playback_1"},
                                                          {":out_4", "system:playback_4"}};
    for (const auto& [port, physical] : wiring) {
        jack_port_t* own = jack_port_by_name(feeder.client(), (ours + port).c_str());
        ASSERT_NE(own, nullptr) << port;
        // The connection reaches another client's view of the graph a moment after it is made.
        EXPECT_TRUE(waitFor([&] { return jack_port_connected_to(own, physical) != 0; })) << port;
    }
    EXPECT_TRUE(framesPass(4096));
    EXPECT_EQ(driver->free(), ZQ_OK);
    EXPECT_EQ(driver->outputs.count, 0);

    // A second mode after free streams again on freshly registered ports.
    const long before = seen.blocks.load();
    ASSERT_EQ(driver->mode(static_cast<ZQ_Rts::Mode*>(driver->modes.head.next->owner)), ZQ_OK);
    EXPECT_TRUE(waitFor([&] { return seen.blocks.load() > before + 8; }));
}

TEST_F(JackDriver, InputsReachTheCallbackAndItsOutputsReachTheServer) {
    startStreaming();
    connectSignal();
    EXPECT_TRUE(waitFor([&] { return recorder.recorded() >= 48000; }));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(zq_test::carriesSignal(recorder.recording(i), 24000, driver->xrunCount()))
            << "out_" << i + 1;
    EXPECT_EQ(seen.smallest.load(), 256);
    EXPECT_EQ(seen.largest.load(), 256);
    EXPECT_EQ(seen.unequalCounts.load(), 0);
    EXPECT_EQ(seen.refusals.load(), 0);
    EXPECT_EQ(audioAllocations.load(), 0);
}

// Sizes below, above and back at the mode's block: the callback never gets more than the block its
// buffers are made for, every channel agrees on each block's length, and the signal has no gap.
TEST_F(JackDriver, BufferSizeChangesWhileStreamingKeepTheAudioGoing) {
    startStreaming();
    connectSignal();
    ASSERT_TRUE(framesPass(2048));
    for (const jack_nframes_t size : {128u, 1024u, 512u, 64u, 256u}) {
        ASSERT_EQ(jack_set_buffer_size(feeder.client(), size), 0) << size;
        EXPECT_TRUE(waitFor([&] { return driver->serverBlock() == static_cast<int32_t>(size); })) << size;
        EXPECT_TRUE(framesPass(4 * 1024)) << size;
    }
    EXPECT_EQ(seen.smallest.load(), 64);
    EXPECT_EQ(seen.largest.load(), 256);
    EXPECT_EQ(seen.unequalCounts.load(), 0);
    EXPECT_EQ(seen.refusals.load(), 0);
    EXPECT_EQ(audioAllocations.load(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(zq_test::carriesSignal(recorder.recording(i), 5 * 4096, driver->xrunCount()))
            << "out_" << i + 1;
}

// The block's work itself, run outside the server's cycle under strict seccomp: pointing the channels
// and the host's conversions make no system call.
TEST_F(JackDriver, BufferSwitchMakesNoSystemCalls) {
    startStreaming();
    ASSERT_TRUE(framesPass(1024));
    EXPECT_TRUE(zq_test::runsWithoutSystemCalls([] { return true; }, [&] { driver->switchBuffers(256); }));
}

// A server held still for a while misses its cycles: JACK announces an xrun, and the audio goes on.
TEST_F(JackDriver, AudioGoesOnAfterAnXrun) {
    startStreaming();
    ASSERT_TRUE(framesPass(1024));
    server.suspend(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // twenty cycles' time
    server.suspend(false);
    EXPECT_TRUE(waitFor([&] { return driver->xrunCount() > 0; }));
    EXPECT_TRUE(framesPass(4096));
    EXPECT_FALSE(driver->isLost());
    EXPECT_EQ(seen.refusals.load(), 0);
}

// jackd ended politely and jackd killed: either way the driver is lost, no block follows, free and
// exit return, and the server's driver does not come back.
class JackServerGone : public JackDriver, public testing::WithParamInterface<int> {
protected:
    JackServer otherServer{JackServer::uniqueName("other"), {}};
};

TEST_P(JackServerGone, LosesTheDriverAndStopsTheBlocks) {
    startStreaming();
    ASSERT_TRUE(framesPass(1024));
    feeder.close();
    recorder.close();
    server.stop(GetParam());
    ASSERT_TRUE(waitFor([&] { return driver->isLost(); }));
    const long blocks = seen.blocks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // long enough for ten cycles
    EXPECT_EQ(seen.blocks.load(), blocks);

    EXPECT_EQ(driver->free(), ZQ_OK);
    EXPECT_EQ(driver->exit(), ZQ_OK);
    EXPECT_EQ(driver->init(), ZQ_ERROR_AUDIO);  // the server cannot be reached any more
    driver->exit();
    ZQ_Rts_Jack::classExit();
    ASSERT_EQ(ZQ_Rts_Jack::classInit(hostBlock), ZQ_OK);
    EXPECT_EQ(driverOf(server.name()), nullptr);
    driver = nullptr;

    // The host switches to another server's driver, which streams.
    ZQ_Rts_Jack* next = driverOf(otherServer.name());
    ASSERT_NE(next, nullptr) << otherServer.problem();
    ASSERT_EQ(next->init(), ZQ_OK);
    selected = next;
    ASSERT_EQ(next->mode(static_cast<ZQ_Rts::Mode*>(next->modes.head.next->owner)), ZQ_OK);
    const long before = seen.blocks.load();
    EXPECT_TRUE(waitFor([&] { return seen.blocks.load() > before + 8; }));
    selected = nullptr;
    EXPECT_EQ(next->free(), ZQ_OK);
    EXPECT_EQ(next->exit(), ZQ_OK);
}

INSTANTIATE_TEST_SUITE_P(Signals, JackServerGone, testing::Values(SIGTERM, SIGKILL),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGKILL ? "Killed" : "Terminated");
                         });

// Every server of ours gets a driver: the default one "JACK" first, another "JACK (NAME)". The second
// server has 20 capture ports, of which the driver takes the first 16.
TEST(JackDrivers, TwoServersGiveTwoDrivers) {
    JackServer first{JackServer::uniqueName("first"), {}};
    JackServer second{JackServer::uniqueName("second"), {44100, 128, 20, 2}};
    ASSERT_TRUE(first.ready()) << first.problem();
    ASSERT_TRUE(second.ready()) << second.problem();
    zq_test::SavedEnvironment environment{"JACK_DEFAULT_SERVER"};
    setenv("JACK_DEFAULT_SERVER", first.name().c_str(), 1);
    ASSERT_EQ(ZQ_Rts_Jack::classInit(hostBlock), ZQ_OK);
    ZQ_Rts_Jack* firstDriver = driverOf(first.name());
    ZQ_Rts_Jack* secondDriver = driverOf(second.name());
    ASSERT_NE(firstDriver, nullptr);
    ASSERT_NE(secondDriver, nullptr);
    EXPECT_STREQ(firstDriver->name, "JACK");
    EXPECT_EQ(std::string(secondDriver->name), "JACK (" + second.name() + ")");
    EXPECT_EQ(static_cast<void*>(ZQ_Rts_instances.head.next->owner), static_cast<void*>(firstDriver));

    const struct {
        ZQ_Rts_Jack* driver;
        const char* modeName;
        int block;
        int inputs;
        int outputs;
    } cases[] = {{firstDriver, " 48.0 kHz, 32 bit, stereo", 256, 2, 4},
                 {secondDriver, " 44.1 kHz, 32 bit, 16 ch", 128, 16, 2}};
    for (const auto& c : cases) {
        ASSERT_EQ(c.driver->init(), ZQ_OK) << c.driver->name;
        auto* mode = static_cast<ZQ_Rts::Mode*>(c.driver->modes.head.next->owner);
        EXPECT_STREQ(mode->name, c.modeName);
        EXPECT_EQ(mode->block, c.block);
        EXPECT_EQ(c.driver->inputs.count, c.inputs);
    }
    for (const auto& c : cases) {
        ASSERT_EQ(c.driver->mode(static_cast<ZQ_Rts::Mode*>(c.driver->modes.head.next->owner)), ZQ_OK);
        EXPECT_EQ(c.driver->outputs.count, c.outputs);
        selected = c.driver;
        const long before = seen.blocks.load();
        EXPECT_TRUE(waitFor([&] { return seen.blocks.load() > before + 4; })) << c.driver->name;
        selected = nullptr;
        EXPECT_EQ(c.driver->free(), ZQ_OK);
    }

    // libjack serves one server per process: while one driver streams, the other one is refused
    // clearly, and streams once the first is free.
    auto* firstMode = static_cast<ZQ_Rts::Mode*>(firstDriver->modes.head.next->owner);
    auto* secondMode = static_cast<ZQ_Rts::Mode*>(secondDriver->modes.head.next->owner);
    ASSERT_EQ(firstDriver->mode(firstMode), ZQ_OK);
    testing::internal::CaptureStderr();
    EXPECT_EQ(secondDriver->mode(secondMode), ZQ_ERROR_AUDIO);
    const std::string refusal = testing::internal::GetCapturedStderr();
    EXPECT_NE(refusal.find("joins one server per process"), std::string::npos) << refusal;
    EXPECT_EQ(secondDriver->free(), ZQ_OK);
    EXPECT_EQ(firstDriver->free(), ZQ_OK);
    EXPECT_EQ(secondDriver->mode(secondMode), ZQ_OK);
    EXPECT_EQ(secondDriver->free(), ZQ_OK);
    for (const auto& c : cases) EXPECT_EQ(c.driver->exit(), ZQ_OK);
    ZQ_Rts_Jack::classExit();
}

// Servers named alike beyond what a driver's name holds: each driver shows a name of its own and opens
// the server it names, not one cut to 63 characters.
TEST(JackDrivers, LongServerNamesGiveDistinctDriversThatOpenTheirOwnServers) {
    const std::string stem(70, 'L');
    JackServer first{stem + "A", {48000, 128, 2, 2}};
    JackServer second{stem + "B", {48000, 512, 2, 2}};
    ASSERT_TRUE(first.ready()) << first.problem();
    ASSERT_TRUE(second.ready()) << second.problem();
    zq_test::SavedEnvironment environment{"JACK_DEFAULT_SERVER"};
    setenv("JACK_DEFAULT_SERVER", JackServer::uniqueName("none").c_str(), 1);
    ASSERT_EQ(ZQ_Rts_Jack::classInit(hostBlock), ZQ_OK);
    ZQ_Rts_Jack* firstDriver = driverOf(first.name());
    ZQ_Rts_Jack* secondDriver = driverOf(second.name());
    ASSERT_NE(firstDriver, nullptr);
    ASSERT_NE(secondDriver, nullptr);
    EXPECT_STRNE(firstDriver->name, secondDriver->name);
    for (const auto& [driver, block] : {std::pair{firstDriver, 128}, std::pair{secondDriver, 512}}) {
        EXPECT_TRUE(std::string(driver->name).starts_with("JACK (LLLL")) << driver->name;
        ASSERT_EQ(driver->init(), ZQ_OK) << driver->name;
        ASSERT_EQ(driver->modes.count, 1);
        EXPECT_EQ(static_cast<ZQ_Rts::Mode*>(driver->modes.head.next->owner)->block, block) << driver->name;
        EXPECT_EQ(driver->exit(), ZQ_OK);
    }
    ZQ_Rts_Jack::classExit();
}

// What the Audio menu shows for each server: unique, whole when it fits, never more than 63
// characters, and never a UTF-8 character cut in two.
TEST(JackDrivers, DisplayNamesStayUniqueHoweverTheyAreShortened) {
    const std::string stem(70, 'L');
    const std::string middleA = std::string(45, 'M') + "A" + std::string(25, 'M');
    const std::string middleB = std::string(45, 'M') + "B" + std::string(25, 'M');
    std::string accented;
    for (int i = 0; i < 40; ++i) accented += "\xc3\xa9";  // 40 times e acute, two bytes each
    const struct {
        std::vector<std::string> servers;
        std::vector<std::string> shown;
    } cases[] = {
        {{"default", "studio"}, {"JACK", "JACK (studio)"}},
        {{std::string(56, 'x')}, {"JACK (" + std::string(56, 'x') + ")"}},
        {{stem + "A", stem + "B"},
         {"JACK (" + std::string(41, 'L') + "..." + std::string(11, 'L') + "A)",
          "JACK (" + std::string(41, 'L') + "..." + std::string(11, 'L') + "B)"}},
        {{middleA, middleB},
         {"JACK (" + middleA.substr(0, 41) + "..." + middleA.substr(middleA.size() - 12) + ")",
          "JACK (" + middleB.substr(0, 50) + "... #2)"}},
        {{"default", "JACK"}, {"JACK", "JACK (JACK)"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zq_jack::displayNames(c.servers, "default"), c.shown) << c.servers.back();
    }
    const std::vector<std::string> names = zq_jack::displayNames({accented, accented + "x"}, "default");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0], names[1]);
    for (const std::string& name : names) {
        EXPECT_LE(name.size(), 63u) << name;
        // Every lead byte of a two-byte character is followed by its continuation byte.
        for (std::size_t i = 0; i < name.size(); ++i)
            if (name[i] == '\xc3') {
                EXPECT_TRUE(i + 1 < name.size() && name[i + 1] == '\xa9') << name;
            }
        EXPECT_NE(name[6], '\xa9') << name;
    }
}

std::string lastReport;
void catchReport(const char*, const char* text) { lastReport = text; }

TEST(JackDrivers, AnUnreachableServerIsReportedWithTheFailedCall) {
    ZQ_Rts_Jack driver("JACK (gone)", JackServer::uniqueName("gone").c_str());
    const ZQ_ReportCatcher previous = ZQ_set_report_catcher(catchReport);
    testing::internal::CaptureStderr();
    EXPECT_EQ(driver.init(), ZQ_ERROR_AUDIO);
    const std::string errors = testing::internal::GetCapturedStderr();
    ZQ_set_report_catcher(previous);
    EXPECT_NE(lastReport.find("jack_client_open"), std::string::npos) << lastReport;
    EXPECT_NE(lastReport.find("ZQ_Rts_Jack::init"), std::string::npos) << lastReport;
    EXPECT_NE(errors.find("JackServerFailed"), std::string::npos) << errors;
    EXPECT_EQ(driver.modes.count, 0);
    EXPECT_EQ(driver.exit(), ZQ_OK);
}

// Only our own report reaches standard error: libjack's complaints about the missing server are
// silenced before the first client is opened. The probe, which does not link libjack, shows it.
TEST(JackDrivers, LibjackItselfPrintsNothing) {
    const zq_test::ProgramRun run =
        zq_test::runProgram(ZQ_JACK_PROBE, {"--open", JackServer::uniqueName("absent")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, std::string("init: ") + ZQ_ERROR_AUDIO + "\n");
    EXPECT_NE(run.errors.find("ZQ_Rts_Jack: jack_client_open on server"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("Cannot connect"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("JACK server"), std::string::npos) << run.errors;
}

// The probe program, run as it is, and in a private mount namespace where libjack.so.0 is /dev/null.
zq_test::ProgramRun runProbe(bool hideLibjack) {
    if (!hideLibjack) return zq_test::runProgram(ZQ_JACK_PROBE, {});
    char outPattern[] = "/tmp/zq-probe-XXXXXX";
    const int out = mkstemp(outPattern);
    if (out < 0) return {-1, "", "no scratch file"};
    const std::string library = std::filesystem::canonical(LIBJACK_PATH);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out, 1);
        dup2(out, 2);
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("/dev/null", library.c_str(), nullptr, MS_BIND, nullptr) != 0)
            _exit(90);
        execl(ZQ_JACK_PROBE, ZQ_JACK_PROBE, static_cast<char*>(nullptr));
        _exit(91);
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(out);
    zq_test::ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                            zq_test::slurp(outPattern), ""};
    unlink(outPattern);
    return run;
}

TEST(JackDrivers, ProgramsStartWithoutLibjack) {
    const zq_test::ProgramRun elf = zq_test::runProgram("/usr/bin/readelf", {"-d", ZQ_JACK_PROBE});
    ASSERT_EQ(elf.exitCode, 0);
    EXPECT_NE(elf.out.find("NEEDED"), std::string::npos);
    EXPECT_EQ(elf.out.find("libjack"), std::string::npos) << elf.out;

    JackServer server{JackServer::uniqueName("probe"), {}};
    ASSERT_TRUE(server.ready()) << server.problem();
    zq_test::SavedEnvironment environment{"JACK_DEFAULT_SERVER"};
    setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);
    const zq_test::ProgramRun withJack = runProbe(false);
    EXPECT_EQ(withJack.exitCode, 0);
    EXPECT_NE(withJack.out.find("driver: JACK\nmode:  48.0 kHz, 32 bit, stereo\n"), std::string::npos)
        << withJack.out;

    const zq_test::ProgramRun without = runProbe(true);
    ASSERT_NE(without.exitCode, 90) << "no private mount namespace: " << without.out;
    EXPECT_EQ(without.exitCode, 0) << without.out;
    EXPECT_EQ(without.out, "drivers: 0\n");
}

}  // namespace
