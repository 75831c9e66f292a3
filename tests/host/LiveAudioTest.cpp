// The stand-alone host on real drivers: a private dummy JACK server, and ALSA on file PCMs of the
// test's own. A counting signal goes into the host's JACK client; what comes out is compared with the
// plug-in rendering the same input offline.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "ZQ/Rts/Jack.h"
#include "host/Plugin.h"
#include "host/Render.h"
#include "host/standalone/StandaloneHost.h"
#include "tests/host/StandaloneFakes.h"
#include "tests/rts/AlsaFixture.h"
#include "tests/rts/JackServer.h"

namespace {

using namespace standalone_test;
using qorv::host::Plugin;
using qorv::host::StandaloneHost;
using zq_test::JackServer;
using zq_test::TestClient;
using zq_test::waitFor;

constexpr int kPeriod = 256;

class LiveAudio : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ready()) << server.problem();
        setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);
        setenv("HOME", alsa_test::configFolder().c_str(), 1);
        setenv("ZQ_ALSA_PCM", "duplex", 1);
        // The capture file the ALSA configuration reads: a second of 32-bit stereo.
        const std::vector<char> bytes(48000 * 2 * 4, 1);
        std::ofstream(alsa_test::configFolder() / "in.raw", std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        startHost();
        ASSERT_TRUE(feeder.ready() && recorder.ready());
    }
    void startHost() {
        reports.clear();
        // A host made again starts from an empty menu bar, as a window's does.
        for (auto& items : menus.menus) items.clear();
        menus.deleteEnabled = false;
        menus.addEnabled = true;
        qorv::host::HostSetup setup;
        setup.report = &recordReport;
        host = std::make_unique<StandaloneHost>(menus, 0, setup);
        host->startUp();
        ASSERT_GE(host->driverCount(), 2);
        ASSERT_STREQ(host->driver(0)->name, "JACK") << "JACK's drivers come first";
        ASSERT_STREQ(host->driver(1)->name, "ALSA");
        ASSERT_EQ(host->currentModeIndex(), 0);
        jack = dynamic_cast<ZQ_Rts_Jack*>(host->driver(0));
        ASSERT_NE(jack, nullptr);
    }
    void TearDown() override {
        if (host) host->shutDown();
        EXPECT_TRUE(reports.empty()) << reports.size() << " reports, the first from " << reports[0].proc
                                     << ": " << reports[0].message;
    }

    // The recorder takes the feed itself and both outputs before the feed reaches the host, so the
    // output's first nonzero sample marks where the host's input began.
    void connectSignal() {
        const std::string ours = jack->clientName();
        // The feed's recording outlives a host that is made again.
        if (!feedRecorded) {
            ASSERT_TRUE(recorder.recordFrom(jack_port_name(feedPort()), 2));
            feedRecorded = true;
        }
        ASSERT_TRUE(recorder.recordFrom(ours + ":out_1", 0));
        ASSERT_TRUE(recorder.recordFrom(ours + ":out_2", 1));
        passFrames(4 * kPeriod);
        ASSERT_TRUE(feeder.feedInto(ours + ":in_1"));
    }
    jack_port_t* feedPort() {
        return jack_port_by_name(feeder.client(), (std::string("zqfeed:feed")).c_str());
    }
    // Where the host's outputs began: the first nonzero sample of the left one after `from`.
    static size_t firstNonzero(const std::vector<float>& samples, size_t from) {
        return static_cast<size_t>(std::find_if(samples.begin() + static_cast<long>(from), samples.end(),
                                                [](float s) { return s != 0.0f; }) -
                                   samples.begin());
    }
    void passFrames(long frames) {
        const long from = recorder.recorded();
        ASSERT_TRUE(waitFor([&] { return recorder.recorded() >= from + frames; }));
    }

    long mismatchesOfTheMix();

    zq_test::SavedEnvironment environment{"JACK_DEFAULT_SERVER", "HOME", "ZQ_ALSA_PCM"};
    JackServer server{JackServer::uniqueName("live"), {48000, kPeriod, 2, 2}};
    RecordingMenuBar menus;
    std::unique_ptr<StandaloneHost> host;
    ZQ_Rts_Jack* jack = nullptr;
    bool feedRecorded = false;
    TestClient feeder{server.name(), "zqfeed", true, 0};
    TestClient recorder{server.name(), "zqrecord", false, 3};
};

// Four instances on two inputs, one of them unconnected; how many output samples differ from the
// offline rendering of the same input.
long LiveAudio::mismatchesOfTheMix() {
    constexpr float kSecondKnob = 5000.0f;
    host->command(StandaloneHost::kAdd);  // takes the second input
    host->command(StandaloneHost::kConnectInput + 0);
    host->setInstanceParameter(1, Plugin::kCutoffParameter, qorv::host::knobToParameter(kSecondKnob));
    host->command(StandaloneHost::kAdd);  // the second input, which carries the dummy server's silence
    host->command(StandaloneHost::kAdd);  // no input left: unconnected
    EXPECT_EQ(menus.texts(Menu::Channel),
              (std::vector<std::string>{"1. system:capture_1", "2. system:capture_1", "3. system:capture_2",
                                        "4. Unconnected"}));
    const auto from = static_cast<size_t>(recorder.recorded());
    connectSignal();
    passFrames(48000 / 2);

    const std::vector<float> fed = recorder.recording(2), left = recorder.recording(0),
                             right = recorder.recording(1);
    const size_t start = firstNonzero(left, from);
    if (start + 8 * kPeriod >= left.size()) {
        ADD_FAILURE() << "the signal did not come through";
        return -1;
    }
    EXPECT_EQ(start % kPeriod, 0u) << "the signal begins with a JACK cycle";
    std::vector<float> input(fed.begin() + static_cast<long>(start), fed.end());
    const auto frames = static_cast<int32_t>(input.size());

    // The same effect settings, offline and from silence, as the live instances began.
    std::vector<float> first(input.size()), second(input.size()), spare(input.size());
    Plugin a(Plugin::CloseOutput::Discard), b(Plugin::CloseOutput::Discard);
    qorv::host::prepareEffect(a, 48000, {});
    qorv::host::prepareEffect(b, 48000, {kSecondKnob, false});
    a.process(input.data(), first.data(), spare.data(), frames);
    b.process(input.data(), second.data(), spare.data(), frames);
    long mismatches = 0;
    for (size_t i = 0; i < input.size(); ++i) {
        const float expected = (0.0f + first[i]) + second[i];
        mismatches += left[start + i] != expected || right[start + i] != expected;
    }
    if (mismatches != 0)
        std::printf("[ mix ] %ld of %zu samples differ; %ld xruns\n", mismatches, input.size(),
                    jack->xrunCount());
    return mismatches;
}

TEST_F(LiveAudio, OutputsTheSumOfTheConnectedInstancesFilteredOutputs) {
    // A late cycle on a loaded machine (an xrun) costs the instances a block of their input, and their
    // filters then part from the offline ones for good: such a run is no verdict, and is measured again
    // with fresh instances. A difference without an xrun is a fault.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt > 0) {
            host->shutDown();
            host.reset();
            ASSERT_NO_FATAL_FAILURE(startHost());
        }
        const long mismatches = mismatchesOfTheMix();
        if (mismatches == 0) return;
        ASSERT_GT(mismatches, 0);
        ASSERT_GT(jack->xrunCount(), 0) << mismatches << " samples differ without an xrun";
    }
    FAIL() << "every run had xruns";
}

TEST_F(LiveAudio, ACommandInProgressCostsBlocksButNeverCorruptsOne) {
    // Switched off, each instance passes its input exactly, so every block is a whole multiple of it.
    host->command(StandaloneHost::kAdd);
    for (int k = 0; k < 2; ++k) host->setInstanceParameter(k, Plugin::kSwitchParameter, 0.0f);
    connectSignal();
    passFrames(8 * kPeriod);
    // A late cycle on a loaded machine (an xrun) lets the recorder read a port that our client is still
    // writing: such a run is no verdict and is measured again. A broken block without an xrun is a fault.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const long from = recorder.recorded();
        const long skippedBefore = host->skippedBlocks(), xrunsBefore = jack->xrunCount();
        // The second instance moves between the fed input and the silent one, over and over.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        for (int n = 0; std::chrono::steady_clock::now() < until; ++n) {
            host->command(StandaloneHost::kSelectInstance + 1);
            host->command(StandaloneHost::kConnectInput + static_cast<uint32_t>(n % 2));
        }
        const long to = recorder.recorded();
        const std::vector<float> fed = recorder.recording(2), left = recorder.recording(0);
        long whole = 0, kept = 0, corrupt = 0;
        for (long block = from / kPeriod + 1; (block + 1) * kPeriod <= to; ++block) {
            const auto at = [&](const std::vector<float>& s, long i) {
                return s[static_cast<size_t>(block * kPeriod + i)];
            };
            bool single = true, twice = true, repeated = true, silent = true;
            for (long i = 0; i < kPeriod; ++i) {
                single &= at(left, i) == at(fed, i);
                twice &= at(left, i) == 2.0f * at(fed, i);
                repeated &= at(left, i) == left[static_cast<size_t>((block - 1) * kPeriod + i)];
                silent &= at(left, i) == 0.0f;
            }
            if (single || twice)
                ++whole;
            else if (repeated || silent)
                ++kept;  // a skipped block: the port holds what it held
            else
                ++corrupt;
        }
        std::printf("[ blocks ] %ld whole, %ld skipped (the host counted %ld), %ld broken\n", whole, kept,
                    host->skippedBlocks() - skippedBefore, corrupt);
        if (corrupt == 0) {
            EXPECT_GT(whole, 0);
            return;
        }
        ASSERT_GT(jack->xrunCount(), xrunsBefore) << corrupt << " broken blocks without an xrun";
    }
    FAIL() << "every run had xruns";
}

TEST_F(LiveAudio, SwitchesDriversAndModesWhileAudioRuns) {
    connectSignal();
    for (int round = 0; round < 4; ++round) {
        host->command(StandaloneHost::kSelectDriver + 1);
        ASSERT_EQ(host->currentDriverIndex(), 1);
        ASSERT_GT(host->modeCount(), 1) << "ALSA's file PCMs offer several modes";
        for (int m = host->modeCount() - 1; m >= 0; m -= std::max(1, host->modeCount() / 3))
            host->command(StandaloneHost::kSelectMode + static_cast<uint32_t>(m));
        host->command(StandaloneHost::kAdd);
        host->command(StandaloneHost::kSelectDriver + 0);
        ASSERT_EQ(host->currentDriverIndex(), 0);
        host->command(StandaloneHost::kDelete);
    }
    EXPECT_EQ(host->instanceCount(), 1);
    EXPECT_EQ(host->currentModeIndex(), 0);
    // The new JACK client's input is fed again, and the signal comes through it.
    ASSERT_TRUE(feeder.feedInto(jack->clientName() + ":in_1"));
    const std::string ours = jack->clientName();
    ASSERT_TRUE(recorder.recordFrom(ours + ":out_1", 0));
    const long from = recorder.recorded();
    passFrames(8 * kPeriod);
    const std::vector<float> left = recorder.recording(0);
    EXPECT_TRUE(std::any_of(left.begin() + from, left.end(), [](float s) { return s != 0.0f; }));
}

// jackd killed under the host: the window's watch reports it once and lets the driver go, the Mode and
// Input menus empty; chosen again while no server runs, it fails as any driver does; once a server of
// that name is back, choosing it again streams.
TEST_F(LiveAudio, AServerThatGoesAwayIsReportedAndItsDriverCanBeChosenAgain) {
    connectSignal();
    passFrames(4 * kPeriod);
    EXPECT_FALSE(host->checkDriver());
    // The test's clients go first: libjack joins one server per process, the dead one until they close.
    feeder.close();
    recorder.close();
    server.stop(SIGKILL);
    ASSERT_TRUE(waitFor([&] { return jack->isLost(); }));
    EXPECT_TRUE(host->checkDriver());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].proc, "menu_driver");
    EXPECT_EQ(reports[0].message, qorv::host::kDriverLost);
    EXPECT_EQ(host->currentModeIndex(), -1);
    EXPECT_TRUE(menus.checked(Menu::Audio).empty());
    EXPECT_TRUE(menus.texts(Menu::Mode).empty());
    EXPECT_TRUE(menus.texts(Menu::Input).empty());
    EXPECT_FALSE(host->checkDriver()) << "reported once";
    EXPECT_EQ(reports.size(), 1u);

    testing::internal::CaptureStderr();  // the driver's own report of the failed client
    host->command(StandaloneHost::kSelectDriver + 0);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].message, std::string(ZQ_ERROR_AUDIO));
    EXPECT_TRUE(menus.checked(Menu::Audio).empty());
    reports.clear();

    JackServer again{server.name(), {48000, kPeriod, 2, 2}};
    ASSERT_TRUE(again.ready()) << again.problem();
    host->command(StandaloneHost::kSelectDriver + 0);
    ASSERT_EQ(host->currentModeIndex(), 0);
    EXPECT_EQ(menus.checked(Menu::Audio), std::vector<int>{0});
    EXPECT_EQ(menus.texts(Menu::Input), (std::vector<std::string>{"system:capture_1", "system:capture_2"}));
    TestClient feedAgain{again.name(), "zqfeed", true, 0};
    TestClient recordAgain{again.name(), "zqrecord", false, 1};
    ASSERT_TRUE(feedAgain.ready() && recordAgain.ready());
    ASSERT_TRUE(recordAgain.recordFrom(jack->clientName() + ":out_1", 0));
    ASSERT_TRUE(feedAgain.feedInto(jack->clientName() + ":in_1"));
    ASSERT_TRUE(waitFor([&] { return recordAgain.recorded() >= 16 * kPeriod; }));
    const std::vector<float> left = recordAgain.recording(0);
    EXPECT_TRUE(std::any_of(left.begin(), left.end(), [](float s) { return s != 0.0f; }));
    EXPECT_FALSE(host->checkDriver());
    // The host's client leaves the new server before it stops.
    host->shutDown();
}

// ALSA on the file PCMs: capture reads a file of known 16-bit samples as fast as it goes, playback
// writes another after two periods of silence, so captured block k comes out as played block k.
class LiveAlsa : public testing::Test {
protected:
    static constexpr size_t kAlsaPeriod = 480, kBlocks = 400, kFrameBytes = 4;  // 16-bit stereo

    void SetUp() override {
        setenv("HOME", alsa_test::configFolder().c_str(), 1);
        setenv("ZQ_ALSA_PCM", "duplex", 1);
        std::mt19937 random(7);
        captured.resize(kAlsaPeriod * kBlocks * kFrameBytes);
        for (uint8_t& byte : captured) byte = static_cast<uint8_t>(random());
        std::ofstream(alsa_test::configFolder() / "in.raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(captured.data()),
                   static_cast<std::streamsize>(captured.size()));
        reports.clear();
        qorv::host::HostSetup setup;
        setup.report = &recordReport;
        host = std::make_unique<StandaloneHost>(menus, 0, setup);
        host->startUp();
        ASSERT_STREQ(host->driver(0)->name, "ALSA") << "no JACK server runs for this test";
    }
    void TearDown() override {
        if (host) host->shutDown();
        EXPECT_TRUE(reports.empty());
    }

    // A 16-bit channel of an interleaved stereo block, or a float array, as the conversions see them.
    static void point(ZQ_Rts::Chan& chan, uint8_t* data, uint32_t format) {
        chan.data = data;
        chan.count = static_cast<int32_t>(kAlsaPeriod);
        chan.format = format;
    }

    RecordingMenuBar menus;
    std::unique_ptr<StandaloneHost> host;
    std::vector<uint8_t> captured;
};

TEST_F(LiveAlsa, PlaysTheSumOfTheConnectedInstancesInTheDevicesFormat) {
    const std::vector<std::string> modes = menus.texts(Menu::Mode);
    const auto stereo16 = std::find(modes.begin(), modes.end(), " 48.0 kHz, 16 bit, stereo");
    ASSERT_NE(stereo16, modes.end());
    host->command(StandaloneHost::kAdd);
    host->command(StandaloneHost::kAdd);
    ASSERT_EQ(menus.texts(Menu::Channel),
              (std::vector<std::string>{"1. Left", "2. Right", "3. Unconnected"}));
    // Switched off, the connected instances pass their input as the plug-in does offline, whatever came
    // before; the unconnected one stays on and would show if it were run.
    for (int k = 0; k < 2; ++k) host->setInstanceParameter(k, Plugin::kSwitchParameter, 0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the switch's fade goes by
    // A new stream, from the capture file's start.
    host->command(StandaloneHost::kSelectMode + static_cast<uint32_t>(stereo16 - modes.begin()));
    ASSERT_EQ(host->currentModeIndex(), stereo16 - modes.begin());
    ASSERT_TRUE(waitFor([] {
        return std::filesystem::file_size(alsa_test::configFolder() / "out.raw") >=
               (kBlocks + 2) * kAlsaPeriod * kFrameBytes;
    }));
    host->shutDown();
    const std::vector<uint8_t> played = alsa_test::readFile(alsa_test::configFolder() / "out.raw");

    Plugin left(Plugin::CloseOutput::Discard), right(Plugin::CloseOutput::Discard);
    qorv::host::prepareEffect(left, 48000, {std::nullopt, true});
    qorv::host::prepareEffect(right, 48000, {std::nullopt, true});
    std::vector<float> in[2], out[2], spare(kAlsaPeriod);
    for (auto& samples : in) samples.resize(kAlsaPeriod);
    for (auto& samples : out) samples.resize(kAlsaPeriod);
    std::vector<uint8_t> expected(kAlsaPeriod * kFrameBytes);
    long whole = 0, kept = 0, corrupt = 0;
    for (size_t block = 0; block < kBlocks; ++block) {
        for (size_t c = 0; c < 2; ++c) {
            ZQ_Rts::Chan from;
            point(from, captured.data() + block * kAlsaPeriod * kFrameBytes + 2 * c, 0x1004);
            ZQ_Rts::Chan to;
            point(to, reinterpret_cast<uint8_t*>(in[c].data()), StandaloneHost::kFloatFormat);
            ASSERT_EQ(ZQ_Rts::copyBuffer(&to, &from), ZQ_OK);
        }
        left.process(in[0].data(), out[0].data(), spare.data(), static_cast<int32_t>(kAlsaPeriod));
        right.process(in[1].data(), out[1].data(), spare.data(), static_cast<int32_t>(kAlsaPeriod));
        for (size_t i = 0; i < kAlsaPeriod; ++i) out[0][i] += out[1][i];
        for (size_t c = 0; c < 2; ++c) {
            ZQ_Rts::Chan from;
            point(from, reinterpret_cast<uint8_t*>(out[0].data()), StandaloneHost::kFloatFormat);
            ZQ_Rts::Chan to;
            point(to, expected.data() + 2 * c, 0x1004);
            ASSERT_EQ(ZQ_Rts::copyBuffer(&to, &from), ZQ_OK);
        }
        const uint8_t* got = played.data() + (block + 2) * kAlsaPeriod * kFrameBytes;
        if (std::equal(expected.begin(), expected.end(), got))
            ++whole;
        else if (std::equal(got - kAlsaPeriod * kFrameBytes, got, got) ||
                 std::all_of(got, got + expected.size(), [](uint8_t b) { return b == 0; }))
            ++kept;  // skipped while the mode selection held the lock: the block before, or silence
        else
            ++corrupt;
    }
    EXPECT_EQ(corrupt, 0) << whole << " whole blocks, " << kept << " skipped";
    EXPECT_GE(whole, static_cast<long>(kBlocks) * 9 / 10) << kept << " skipped";
    std::printf("[ blocks ] %ld whole, %ld skipped\n", whole, kept);
}

}  // namespace
