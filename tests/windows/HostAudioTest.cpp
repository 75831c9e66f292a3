// The stand-alone program on the test ASIO driver (tests/windows/asio/), installed in this prefix: the
// window's host from the device's input halves to its output halves, compared with the plug-in
// rendering the same input offline; a driver that cannot be initialised; the live mode on the device's
// own clock; and qorv.exe's console jobs.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "ZQ/Rts/Asio.h"
#include "host/HostCallback.h"
#include "host/standalone/LiveMode.h"
#include "host/standalone/StopRequest.h"
#include "qorv/plugin/Entry.h"
#include "tests/cfuncs/TestSupport.h"
#include "tests/windows/HostWindowFixture.h"
#include "tests/windows/asio/Installation.h"

namespace {

using namespace host_window_test;

constexpr int32_t kBlock = 64;
constexpr float kRate = 48000.0f;
const qorv::host::DriverClass kAsio{&ZQ_Rts_Asio::classInit, &ZQ_Rts_Asio::classExit};

template <class F>
F testDriverEntry(const char* name) {
    HMODULE module = GetModuleHandleA("zq_test_asio.dll");
    return module != nullptr ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                             : nullptr;
}

// A device's block in 32-bit integers: a different tone on each input, a quarter of full scale.
int32_t inputSample(long slot, long frame) {
    const double phase = static_cast<double>(frame) * (slot == 0 ? 0.0137 : 0.0491);
    return static_cast<int32_t>(std::sin(phase) * 0x20000000) & ~0xFF;  // exact in a float
}

// One channel of the device's sample type (32-bit integers) or of the host's floats, on an array.
struct Channel : ZQ_Rts::Chan {
    Channel(uint32_t kind, void* samples) {
        format = kind;
        count = kBlock;
        data = static_cast<uint8_t*>(samples);
    }
};

// The plug-in offline: one instance per connected input, each fed from the first block on, mixed and
// converted into the device's format as the host does it.
class OfflineMix {
public:
    explicit OfflineMix(int instances) {
        for (int k = 0; k < instances; ++k) {
            AEffect* effect = VSTPluginMain(&qorv::host::hostCallback);
            effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, kRate);
            effects.push_back(effect);
        }
    }
    ~OfflineMix() {
        for (AEffect* effect : effects) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
    // `inputs[k]` feeds instance k; gives the mix as the device's integers.
    std::vector<int32_t> block(const std::vector<std::vector<int32_t>>& inputs) {
        std::vector<float> input(kBlock), left(kBlock), right(kBlock), mix(kBlock, 0.0f);
        for (size_t k = 0; k < effects.size(); ++k) {
            std::vector<int32_t> device = inputs[k];
            Channel from(0x2004, device.data()), to(StandaloneHost::kFloatFormat, input.data());
            EXPECT_EQ(ZQ_Rts::copyBuffer(&to, &from), ZQ_OK);
            float* in[] = {input.data()};
            float* out[] = {left.data(), right.data()};
            effects[k]->processReplacing(effects[k], in, out, kBlock);
            for (int32_t i = 0; i < kBlock; ++i) mix[static_cast<size_t>(i)] += left[static_cast<size_t>(i)];
        }
        std::vector<int32_t> result(kBlock);
        Channel from(StandaloneHost::kFloatFormat, mix.data()), to(0x2004, result.data());
        EXPECT_EQ(ZQ_Rts::copyBuffer(&to, &from), ZQ_OK);
        return result;
    }

private:
    std::vector<AEffect*> effects;
};

class HostAudioTest : public HostWindowTest {
protected:
    void SetUp() override {
        asio_test::clearSettings();
        ASSERT_TRUE(asio_test::install(ZQ_TEST_ASIO_FILE, false));
    }
    void TearDown() override {
        HostWindowTest::TearDown();
        asio_test::uninstall();
        asio_test::clearSettings();
    }
};

TEST_F(HostAudioTest, TheDevicesOutputsCarryTheMixOfTheConnectedInstances) {
    open({kAsio});
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(radioTexts(audio), std::vector<std::string>{asio_test::kDriverName});
    EXPECT_EQ(radioTexts(mode),
              (std::vector<std::string>{" 48.0 kHz, 32 bit, stereo", " 44.1 kHz, 32 bit, stereo"}));
    EXPECT_EQ(checkedPositions(mode), std::vector<int>{0});
    command(StandaloneHost::kAdd);
    command(StandaloneHost::kAdd);
    EXPECT_EQ(radioTexts(channel), (std::vector<std::string>{"1. In 1", "2. In 2", "3. Unconnected"}));

    auto buffer = testDriverEntry<TestAsioBuffer>("zqTestAsioBuffer");
    auto pulse = testDriverEntry<TestAsioPulse>("zqTestAsioPulse");
    auto message = testDriverEntry<TestAsioMessage>("zqTestAsioMessage");
    ASSERT_TRUE(buffer && pulse && message);
    ASSERT_EQ(testDriverEntry<TestAsioBufferCount>("zqTestAsioBufferCount")(), 4);

    OfflineMix offline(2);
    long frame = 0;
    for (int block = 0; block < 200; ++block) {
        SCOPED_TRACE("block " + std::to_string(block));
        const long half = block % 2;
        long isInput = 0, number = 0;
        std::vector<std::vector<int32_t>> inputs(2, std::vector<int32_t>(kBlock));
        for (long slot = 0; slot < 2; ++slot) {
            auto* in = static_cast<int32_t*>(buffer(slot, half, &isInput, &number));
            ASSERT_NE(in, nullptr);
            ASSERT_EQ(isInput, 1);
            for (int32_t i = 0; i < kBlock; ++i) in[i] = inputs[slot][i] = inputSample(slot, frame + i);
        }
        ASSERT_EQ(pulse(half, block % 3 == 0), 1);  // time-info switches among plain ones
        const std::vector<int32_t> expected = offline.block(inputs);
        for (long slot = 2; slot < 4; ++slot) {
            auto* out = static_cast<int32_t*>(buffer(slot, half, &isInput, &number));
            ASSERT_EQ(std::vector<int32_t>(out, out + kBlock), expected) << "output " << slot - 2;
        }
        frame += kBlock;
        // The device asks for a reset and announces a new buffer size: acknowledged, and the audio goes on
        // at the block the buffers were made for.
        if (block == 100) {
            EXPECT_EQ(message(3, 0), 1);
            EXPECT_EQ(message(4, 32), 0);
        }
    }
}

// A mode change frees the device (its buffers go back) and makes them again for the new rate; a
// driver that holds one set of buffers at a time takes it, and the audio goes on.
TEST_F(HostAudioTest, ModeChangesMakeTheDevicesBuffersAgainAndTheAudioGoesOn) {
    open({kAsio});
    auto buffer = testDriverEntry<TestAsioBuffer>("zqTestAsioBuffer");
    auto pulse = testDriverEntry<TestAsioPulse>("zqTestAsioPulse");
    ASSERT_TRUE(buffer && pulse);
    for (const int next : {1, 0, 1}) {
        SCOPED_TRACE("mode " + std::to_string(next));
        command(StandaloneHost::kSelectMode + static_cast<UINT>(next));
        EXPECT_TRUE(reports().empty());
        EXPECT_EQ(checkedPositions(mode), std::vector<int>{next});
        ASSERT_EQ(testDriverEntry<TestAsioBufferCount>("zqTestAsioBufferCount")(), 4);
        long isInput = 0, number = 0, loud = 0;
        for (long block = 0; block < 8; ++block) {
            auto* in = static_cast<int32_t*>(buffer(0, block % 2, &isInput, &number));
            for (int32_t i = 0; i < kBlock; ++i) in[i] = inputSample(0, block * kBlock + i);
            ASSERT_EQ(pulse(block % 2, 0), 1);
            auto* out = static_cast<int32_t*>(buffer(2, block % 2, &isInput, &number));
            for (int32_t i = 0; i < kBlock; ++i) loud += out[i] != 0;
        }
        EXPECT_GT(loud, 4 * kBlock);
    }
}

TEST_F(HostAudioTest, ADriverThatCannotStartIsReportedByItselfAndThenByTheHost) {
    SetEnvironmentVariableA("ZQ_TEST_ASIO_FAIL", "init");
    CatchReports caught;
    open({kAsio}, nullptr, nullptr);
    const std::vector<CaughtReport> made = CatchReports::reports();
    ASSERT_EQ(made.size(), 2u);
    for (const auto& [report, expected] : std::vector<std::pair<CaughtReport, std::vector<std::string>>>{
             {made[0], {"ZQ/Rts/Asio", "ZQ_Rts_Asio::init", "ASIOInit"}},
             {made[1], {"menu_driver", "Audio operating error"}}}) {
        EXPECT_EQ(report.caption, "ERROR");
        for (const std::string& part : expected)
            EXPECT_NE(report.text.find(part), std::string::npos) << report.text;
    }
    // The program runs on without audio: the driver is listed, no mode runs, the instance is there.
    EXPECT_EQ(radioTexts(audio), std::vector<std::string>{asio_test::kDriverName});
    EXPECT_EQ(radioTexts(channel), std::vector<std::string>{"1. Unconnected"});
}

std::string readAll(std::FILE* file) {
    std::rewind(file);
    std::string text;
    char chunk[512];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
    return text;
}

TEST_F(HostAudioTest, TheLiveModeRunsOnTheDevicesClockUntilAStopIsRequested) {
    SetEnvironmentVariableA("ZQ_TEST_ASIO_CLOCK", "1");
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    HostSetup setup;
    setup.driverClasses = {kAsio};
    int status = -1;
    std::thread live([&] { status = qorv::host::runLive({asio_test::kDriverName, 2, {}}, out, setup); });
    long switches = 0;
    for (int wait = 0; wait < 500 && switches < 200; ++wait) {
        Sleep(10);
        if (auto count = testDriverEntry<TestAsioClockedSwitches>("zqTestAsioClockedSwitches"))
            switches = count();
    }
    Sleep(1200);  // one level line at least
    qorv::host::StopRequest::request();
    live.join();
    EXPECT_GE(switches, 200);
    EXPECT_EQ(status, 0);
    const std::string text = readAll(out);
    std::fclose(out);
    for (const char* line :
         {"Driver: ZQ Test ASIO\n", "Mode 2:  44.1 kHz, 32 bit, stereo, 64 frames a block\n",
          "Effect: 1. In 1, input connected", "   xruns 0\n", "Stopped.\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " is missing from:\n" << text;
}

// qorv.exe with its standard output and error on one pipe; its exit status.
int runProgram(const std::string& arguments, std::string& output) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE reader = nullptr, writer = nullptr;
    if (!CreatePipe(&reader, &writer, &inherited, 0)) return -1;
    SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
    std::string commandLine = "\"" QORV_EXE "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writer;
    startup.hStdError = writer;
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(writer);
    if (!started) {
        CloseHandle(reader);
        return -1;
    }
    char chunk[512];
    for (DWORD got = 0; ReadFile(reader, chunk, sizeof chunk, &got, nullptr) && got > 0;)
        output.append(chunk, got);
    CloseHandle(reader);
    // Text written by the program's C library ends its lines with CR LF.
    std::erase(output, '\r');
    WaitForSingleObject(process.hProcess, 60000);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

TEST_F(HostAudioTest, QorvExeListsTheInstalledAsioDriversFirst) {
    std::string output;
    ASSERT_EQ(runProgram("--list", output), 0) << output;
    // Wine's own audio layer may add lines of its own about the machine's sound cards.
    EXPECT_NE(output.find("ZQ Test ASIO\n"
                          "  mode 1:  48.0 kHz, 32 bit, stereo, 64 frames a block\n"
                          "  mode 2:  44.1 kHz, 32 bit, stereo, 64 frames a block\n"
                          "  input 1: In 1\n"
                          "  input 2: In 2\n"
                          "Windows\n"),
              std::string::npos)
        << output;
}

TEST_F(HostAudioTest, QorvExeRefusesWrongCommandLinesWithStatus2) {
    struct Case {
        const char* arguments;
        const char* says;
    };
    const Case cases[] = {
        {"--live --driver Nothing", "no audio driver is named 'Nothing'"},
        {"--live --driver \"ZQ Test ASIO\" --mode 3", "has no mode 3; it has 2"},
        // The same words as the Linux build: an empty name and a hexadecimal mode are refused.
        {"--live --driver=", "--driver wants a driver's name"},
        {"--live --mode 0x1", "--mode wants a mode's number"},
        {"--render in.wav out.wav", "jobs of the Linux build"},
        {"--bogus", "Try 'qorv --help'"},
    };
    for (const Case& row : cases) {
        std::string output;
        EXPECT_EQ(runProgram(row.arguments, output), 2) << row.arguments;
        EXPECT_NE(output.find(row.says), std::string::npos) << row.arguments << ":\n" << output;
    }
    std::string help;
    EXPECT_EQ(runProgram("--help", help), 0);
    EXPECT_NE(help.find("qorv --live [--driver NAME]"), std::string::npos) << help;
}

}  // namespace
