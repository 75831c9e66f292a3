// The ASIO driver on our own test driver (tests/windows/asio/), registered in this prefix as an
// installed ASIO driver: discovery, init, the channels and formats kept, the reports of failing
// calls, and blocks moved through the buffer switches by a copying block callback.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "ZQ/Rts/Asio.h"
#include "tests/cfuncs/TestSupport.h"
#include "tests/windows/asio/Installation.h"

namespace {

using asio_test::kDriverName;
using asio_test::kMissingName;

// The block callback of these tests: input i to output i, as the host's mix would move them.
ZQ_Rts* copyingDriver = nullptr;
std::atomic<int> blocks{0};
std::atomic<int> refusals{0};

void copyInputsToOutputs() {
    ++blocks;
    ZQ_Chain_Item* in = copyingDriver->inputs.head.next;
    ZQ_Chain_Item* out = copyingDriver->outputs.head.next;
    for (; in != &copyingDriver->inputs.tail && out != &copyingDriver->outputs.tail;
         in = in->next, out = out->next) {
        if (ZQ_Rts::copyBuffer(static_cast<ZQ_Rts::Chan*>(out->owner),
                               static_cast<ZQ_Rts::Chan*>(in->owner)) != ZQ_OK)
            ++refusals;
    }
}

template <class Chan>
std::vector<Chan*> channelsOf(ZQ_Chain& chain) {
    std::vector<Chan*> channels;
    chain.forEach<Chan>([&](Chan* chan) { channels.push_back(chan); });
    return channels;
}

class AsioTest : public ::testing::Test {
protected:
    void SetUp() override {
        asio_test::clearSettings();
        ASSERT_TRUE(asio_test::install(ZQ_TEST_ASIO_FILE));
        blocks = 0;
        refusals = 0;
        ASSERT_EQ(ZQ_Rts_Asio::classInit(copyInputsToOutputs), ZQ_OK);
        driver = find(kDriverName);
        ASSERT_NE(driver, nullptr);
        copyingDriver = driver;
    }
    void TearDown() override {
        ZQ_Rts_Asio::classExit();
        copyingDriver = nullptr;
        asio_test::uninstall();
    }

    static ZQ_Rts_Asio* find(const char* name) {
        ZQ_Rts_Asio* found = nullptr;
        ZQ_Rts_instances.forEach<ZQ_Rts>([&](ZQ_Rts* each) {
            if (std::strcmp(each->name, name) == 0) found = dynamic_cast<ZQ_Rts_Asio*>(each);
        });
        return found;
    }

    static void set(const char* name, const char* value) { SetEnvironmentVariableA(name, value); }

    template <class F>
    F entry(const char* name) {
        HMODULE module = GetModuleHandleA("zq_test_asio.dll");
        return module != nullptr ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                                 : nullptr;
    }

    ZQ_Rts_Asio* driver = nullptr;
};

TEST_F(AsioTest, InstalledDriversAreListedByTheirNames) {
    EXPECT_NE(find(kMissingName), nullptr);
    int asioDrivers = 0;
    ZQ_Rts_instances.forEach<ZQ_Rts>(
        [&](ZQ_Rts* each) { asioDrivers += dynamic_cast<ZQ_Rts_Asio*>(each) != nullptr; });
    EXPECT_GE(asioDrivers, 2);
}

TEST_F(AsioTest, InitFindsModesAndInputChannels) {
    ASSERT_EQ(driver->init(), ZQ_OK);
    std::vector<std::string> names;
    driver->modes.forEach<ZQ_Rts::Mode>([&](ZQ_Rts::Mode* mode) {
        names.push_back(mode->name);
        EXPECT_EQ(mode->block, 64);
        EXPECT_EQ(mode->bits, 32);
    });
    EXPECT_EQ(names, (std::vector<std::string>{" 48.0 kHz, 32 bit, stereo", " 44.1 kHz, 32 bit, stereo"}));
    const auto inputs = channelsOf<ZQ_Rts_Asio::Chan>(driver->inputs);
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_STREQ(inputs[0]->name, "In 1");
    EXPECT_EQ(inputs[1]->index, 1);
    EXPECT_EQ(inputs[1]->format, 0x2004u);
    EXPECT_EQ(inputs[1]->count, 64);
    EXPECT_EQ(driver->exit(), ZQ_OK);
    EXPECT_EQ(driver->modes.count, 0);
}

TEST_F(AsioTest, TwentyFourChannelsEachWayAreUsedAsSixteen) {
    set("ZQ_TEST_ASIO_INPUTS", "24");
    set("ZQ_TEST_ASIO_OUTPUTS", "24");
    ASSERT_EQ(driver->init(), ZQ_OK);
    ASSERT_EQ(driver->mode(static_cast<ZQ_Rts::Mode*>(driver->modes.head.next->owner)), ZQ_OK);
    const auto inputs = channelsOf<ZQ_Rts_Asio::Chan>(driver->inputs);
    const auto outputs = channelsOf<ZQ_Rts_Asio::Chan>(driver->outputs);
    ASSERT_EQ(inputs.size(), 16u);
    ASSERT_EQ(outputs.size(), 16u);
    EXPECT_EQ(inputs.back()->index, 15);
    EXPECT_EQ(outputs.back()->index, 15);
    EXPECT_EQ(entry<TestAsioBufferCount>("zqTestAsioBufferCount")(), 32);
    EXPECT_EQ(driver->free(), ZQ_OK);
    EXPECT_EQ(driver->exit(), ZQ_OK);
}

TEST_F(AsioTest, OutputsOfUnacceptedTypesAreLeftOutWithoutAGap) {
    // Rows: the outputs' types by channel, and the channel numbers of the descriptors after the inputs.
    struct Case {
        const char* outputTypes;
        std::vector<long> kept;
    };
    const Case cases[] = {
        {"0,1,2,3", {}},                 // all big-endian
        {"18,-1,2,19,27,0", {0, 3, 4}},  // unreadable, big-endian, accepted, big-endian
        {"16,17,18,19,20,24,25,26,27", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"21,22,23,32,19,0", {4}},  // reserved and DSD numbers
    };
    set("ZQ_TEST_ASIO_OUTPUTS", "9");
    for (const Case& row : cases) {
        SCOPED_TRACE(row.outputTypes);
        set("ZQ_TEST_ASIO_OUTPUT_TYPES", row.outputTypes);
        ASSERT_EQ(driver->init(), ZQ_OK);
        ASSERT_EQ(driver->mode(static_cast<ZQ_Rts::Mode*>(driver->modes.head.next->owner)), ZQ_OK);
        std::vector<long> indices;
        for (auto* chan : channelsOf<ZQ_Rts_Asio::Chan>(driver->outputs)) indices.push_back(chan->index);
        EXPECT_EQ(indices, row.kept);
        const long created = entry<TestAsioBufferCount>("zqTestAsioBufferCount")();
        ASSERT_EQ(created, 2 + static_cast<long>(row.kept.size()));
        for (long slot = 0; slot < created; ++slot) {
            long isInput = -1, channel = -1;
            ASSERT_NE(entry<TestAsioBuffer>("zqTestAsioBuffer")(slot, 0, &isInput, &channel), nullptr);
            EXPECT_EQ(isInput, slot < 2 ? 1 : 0);
            EXPECT_EQ(channel, slot < 2 ? slot : row.kept[static_cast<size_t>(slot - 2)]);
        }
        EXPECT_EQ(driver->free(), ZQ_OK);
        EXPECT_EQ(driver->exit(), ZQ_OK);
    }
}

TEST_F(AsioTest, EverySampleTypeGetsItsFormatWord) {
    const std::pair<long, uint32_t> types[] = {
        {16, 0x1002},   {17, 0x1803},  {18, 0x2004},  {19, 0x1002004}, {20, 0x1004008},
        {24, 0x101004}, {25, 0xE1204}, {26, 0xC1404}, {27, 0x81804},   {0, 0},
        {21, 0},        {23, 0},       {28, 0},       {32, 0},         {-1, 0}};
    for (const auto& [type, format] : types) EXPECT_EQ(ZQ_Rts_Asio::formatOf(type), format) << type;
}

TEST_F(AsioTest, FailingCallsAreReportedWithTheirProcedures) {
    struct Case {
        const char* failing;  // the test driver's failing call, or null for the uninstalled entry
        const char* procedure;
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "ZQ_Rts_Asio::init", "ASIOInit"},
        {"init", "ZQ_Rts_Asio::init", "ASIOInit"},
        {"getChannels", "ZQ_Rts_Asio::init", "ASIOGetChannels"},
        {"getBufferSize", "ZQ_Rts_Asio::init", "ASIOGetBufferSize"},
        {"setSampleRate", "ZQ_Rts_Asio::mode", "ASIOSetSampleRate"},
        {"createBuffers", "ZQ_Rts_Asio::mode", "ASIOCreateBuffers"},
        {"start", "ZQ_Rts_Asio::mode", "ASIOStart"},
        {"stop", "ZQ_Rts_Asio::free", "ASIOStop"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.message);
        ZQ_Rts_Asio* target = row.failing != nullptr ? driver : find(kMissingName);
        ASSERT_NE(target, nullptr);
        set("ZQ_TEST_ASIO_FAIL", row.failing);
        CatchReports caught;
        const std::string procedure = row.procedure;
        ZQ_result result = target->init();
        if (procedure != "ZQ_Rts_Asio::init") {
            ASSERT_EQ(result, ZQ_OK);
            result = target->mode(static_cast<ZQ_Rts::Mode*>(target->modes.head.next->owner));
            if (procedure == "ZQ_Rts_Asio::free") {
                ASSERT_EQ(result, ZQ_OK);
                result = target->free();
            }
        }
        EXPECT_EQ(result, ZQ_ERROR_AUDIO);
        ASSERT_EQ(CatchReports::reports().size(), 1u);
        const std::string& text = CatchReports::reports()[0].text;
        EXPECT_NE(text.find(row.procedure), std::string::npos) << text;
        EXPECT_NE(text.find(row.message), std::string::npos) << text;
        EXPECT_NE(text.find("ZQ/Rts/Asio"), std::string::npos) << text;
        if (target->current != nullptr && procedure == "ZQ_Rts_Asio::mode") {
            SetEnvironmentVariableA("ZQ_TEST_ASIO_FAIL", nullptr);
            target->free();
        }
        target->exit();
    }
}

// Fills each input half with its own ramp, switches buffers and reads every output half back.
void expectBlocksMoved(int timeInfo) {
    HMODULE module = GetModuleHandleA("zq_test_asio.dll");
    ASSERT_NE(module, nullptr);
    auto buffer =
        reinterpret_cast<TestAsioBuffer>(reinterpret_cast<void*>(GetProcAddress(module, "zqTestAsioBuffer")));
    auto pulse =
        reinterpret_cast<TestAsioPulse>(reinterpret_cast<void*>(GetProcAddress(module, "zqTestAsioPulse")));
    auto message = reinterpret_cast<TestAsioMessage>(
        reinterpret_cast<void*>(GetProcAddress(module, "zqTestAsioMessage")));
    long isInput = 0, channel = 0;
    for (int round = 0; round < 3; ++round) {
        for (long half = 0; half < 2; ++half) {
            for (long slot = 0; slot < 2; ++slot) {
                auto* in = static_cast<int32_t*>(buffer(slot, half, &isInput, &channel));
                for (int i = 0; i < 64; ++i)
                    in[i] = (round * 1000 + static_cast<int32_t>(half * 100 + slot * 10) + i) << 16;
            }
            const int before = blocks;
            ASSERT_EQ(pulse(half, timeInfo), 1);
            EXPECT_EQ(blocks, before + 1);
            for (long slot = 2; slot < 4; ++slot) {
                auto* out = static_cast<int32_t*>(buffer(slot, half, &isInput, &channel));
                for (int i = 0; i < 64; ++i)
                    ASSERT_EQ(out[i], (round * 1000 + static_cast<int32_t>(half * 100 + (slot - 2) * 10) + i)
                                          << 16)
                        << "round " << round << " half " << half << " output " << slot - 2 << " sample " << i;
            }
        }
        // Between rounds the device asks for a reset and a new buffer size: acknowledged, nothing more.
        EXPECT_EQ(message(3, 0), 1);
        EXPECT_EQ(message(4, 32), 0);
    }
    EXPECT_EQ(refusals, 0);
}

TEST_F(AsioTest, BufferSwitchesMoveEachHalfThroughTheBlockCallback) {
    ASSERT_EQ(driver->init(), ZQ_OK);
    ASSERT_EQ(driver->mode(static_cast<ZQ_Rts::Mode*>(driver->modes.head.next->owner)), ZQ_OK);
    expectBlocksMoved(0);
    EXPECT_EQ(driver->free(), ZQ_OK);
    // After free no block reaches the callback.
    const int before = blocks;
    entry<TestAsioPulse>("zqTestAsioPulse")(0, 0);
    EXPECT_EQ(blocks, before);
    EXPECT_EQ(driver->exit(), ZQ_OK);
}

TEST_F(AsioTest, TimeInfoSwitchesMoveAudioLikePlainSwitches) {
    ASSERT_EQ(driver->init(), ZQ_OK);
    ASSERT_EQ(driver->mode(static_cast<ZQ_Rts::Mode*>(driver->modes.head.next->owner)), ZQ_OK);
    EXPECT_EQ(entry<TestAsioMessage>("zqTestAsioMessage")(7, 0), 1);
    expectBlocksMoved(1);
    EXPECT_EQ(driver->free(), ZQ_OK);
    EXPECT_EQ(driver->exit(), ZQ_OK);
}

// One sample through a switch between channels of the device's own types: the formats the channels
// got are the ones the conversion reads and writes.
TEST_F(AsioTest, SwitchesConvertBetweenTheDevicesSampleTypes) {
    struct Case {
        const char* inputType;
        const char* outputType;
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;
    };
    const Case cases[] = {
        {"16", "18", {0x34, 0x12}, {0x00, 0x00, 0x34, 0x12}},
        {"18", "17", {0x00, 0x00, 0x34, 0x12}, {0x00, 0x34, 0x12}},
        {"16", "19", {0x00, 0x40}, {0x00, 0x00, 0x00, 0x3F}},              // 0.5f
        {"19", "16", {0x00, 0x00, 0x80, 0x3F}, {0xFF, 0x7F}},              // 1.0f
        {"27", "16", {0x00, 0x00, 0x80, 0x00}, {0x00, 0x80}},              // 24 bits in 32
        {"24", "26", {0x34, 0x12, 0x00, 0x00}, {0x40, 0x23, 0x01, 0x00}},  // 16 in 32 to 20 in 32
    };
    set("ZQ_TEST_ASIO_INPUTS", "1");
    set("ZQ_TEST_ASIO_OUTPUTS", "1");
    auto buffer = entry<TestAsioBuffer>("zqTestAsioBuffer");
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.inputType) + " to " + row.outputType);
        set("ZQ_TEST_ASIO_INPUT_TYPES", row.inputType);
        set("ZQ_TEST_ASIO_OUTPUT_TYPES", row.outputType);
        ASSERT_EQ(driver->init(), ZQ_OK);
        ASSERT_EQ(driver->mode(static_cast<ZQ_Rts::Mode*>(driver->modes.head.next->owner)), ZQ_OK);
        if (buffer == nullptr) buffer = entry<TestAsioBuffer>("zqTestAsioBuffer");
        long isInput = 0, channel = 0;
        auto* in = static_cast<uint8_t*>(buffer(0, 1, &isInput, &channel));
        auto* out = static_cast<uint8_t*>(buffer(1, 1, &isInput, &channel));
        ASSERT_NE(in, nullptr);
        ASSERT_NE(out, nullptr);
        std::memcpy(in, row.in.data(), row.in.size());
        ASSERT_EQ(entry<TestAsioPulse>("zqTestAsioPulse")(1, 0), 1);
        EXPECT_EQ(std::vector<uint8_t>(out, out + row.out.size()), row.out);
        EXPECT_EQ(driver->free(), ZQ_OK);
        EXPECT_EQ(driver->exit(), ZQ_OK);
    }
    EXPECT_EQ(refusals, 0);
}

// The device's own thread switching buffers while the user interface frees and sets modes again.
TEST_F(AsioTest, FreeWhileTheDeviceSwitchesLeavesNoBlockBehind) {
    set("ZQ_TEST_ASIO_CLOCK", "1");
    set("ZQ_TEST_ASIO_INPUTS", "4");
    set("ZQ_TEST_ASIO_OUTPUTS", "4");
    ASSERT_EQ(driver->init(), ZQ_OK);
    auto* mode = static_cast<ZQ_Rts::Mode*>(driver->modes.head.next->owner);
    auto switches = entry<TestAsioClockedSwitches>("zqTestAsioClockedSwitches");
    ASSERT_NE(switches, nullptr);
    for (int cycle = 0; cycle < 20; ++cycle) {
        ASSERT_EQ(driver->mode(mode), ZQ_OK);
        const long before = switches();
        while (switches() < before + 3) Sleep(1);
        ASSERT_EQ(driver->free(), ZQ_OK);
        const int afterFree = blocks;
        Sleep(3);
        EXPECT_EQ(blocks, afterFree);
    }
    EXPECT_GE(blocks, 20 * 3 - 20);
    EXPECT_EQ(refusals, 0);
    EXPECT_EQ(driver->exit(), ZQ_OK);
}

TEST(AsioMessages, AnswersBySelector) {
    struct Case {
        long selector, value, answer;
    };
    const Case cases[] = {{1, 2, 1}, {1, 3, 1},  {1, 4, 0}, {1, 5, 1}, {1, 6, 1},  {1, 7, 1},   {1, 8, 1},
                          {1, 9, 0}, {1, 10, 1}, {1, 1, 0}, {2, 0, 2}, {3, 0, 1},  {4, 256, 0}, {5, 0, 1},
                          {6, 0, 1}, {7, 0, 1},  {8, 0, 0}, {9, 0, 0}, {10, 0, 0}, {0, 0, 0},   {99, 0, 0}};
    for (const Case& row : cases)
        EXPECT_EQ(ZQ_Rts_Asio::messageAnswer(row.selector, row.value), row.answer)
            << row.selector << " " << row.value;
}

}  // namespace
