// PCMs without a sound card: an ALSA configuration in a temporary HOME whose "duplex" PCM captures from
// a file of known samples and plays into another file, both over the null device, so streaming runs as
// fast as the files go. A small host copies each block's inputs to its outputs, as the stand-alone
// program's callback does, and records what it saw.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ZQ/Rts/Alsa.h"
#include "tests/support/Environment.h"
#include "tests/support/WaitFor.h"

namespace alsa_test {

// What the test host's block callback saw; written on the audio thread, read by the test.
struct HostRecord {
    std::atomic<ZQ_Rts*> selected{nullptr};
    std::atomic<int> blocks{0};
    std::atomic<int> wrongLengths{0};  // blocks whose channels did not carry the mode's block length
    std::atomic<int> unpointed{0};     // blocks with a channel whose data was null
    std::atomic<pthread_t> audioThread{};
    std::atomic<bool> stall{false};  // the next block sleeps for 150 ms, longer than the buffer lasts
};
inline HostRecord host;

// Inputs go to the outputs of the same position, and the back pair again gets the front pair's inputs.
inline void copyInputsToOutputs() {
    ZQ_Rts* driver = host.selected.load();
    if (!driver || !driver->current) return;
    host.audioThread.store(pthread_self());
    if (host.stall.exchange(false)) std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ZQ_Rts::Chan* in[2] = {};
    int inCount = 0;
    bool wrong = false, unpointed = false;
    const int32_t block = driver->current->block;
    driver->inputs.forEach<ZQ_Rts::Chan>([&](ZQ_Rts::Chan* chan) {
        if (inCount < 2) in[inCount++] = chan;
        wrong |= chan->count != block;
        unpointed |= chan->data == nullptr;
    });
    int j = 0;
    driver->outputs.forEach<ZQ_Rts::Chan>([&](ZQ_Rts::Chan* chan) {
        wrong |= chan->count != block;
        unpointed |= chan->data == nullptr;
        if (inCount == 2) ZQ_Rts::copyBuffer(chan, in[j++ % 2]);
    });
    if (wrong) host.wrongLengths.fetch_add(1);
    if (unpointed) host.unpointed.fetch_add(1);
    host.blocks.fetch_add(1);
}

using zq_test::waitFor;

inline std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The configuration's folder, made once per program (ALSA reads its configuration once per process)
// and removed with everything in it when the program ends.
class ConfigFolder {
public:
    ConfigFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qorv-alsa-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
        const std::string d = path.string();
        std::ofstream(path / ".asoundrc")
            << "pcm.qorv_capture { type file slave.pcm \"null\" file \"/dev/null\" infile \"" << d
            << "/in.raw\" format \"raw\" }\n"
            << "pcm.qorv_playback { type file slave.pcm \"null\" file \"" << d
            << "/out.raw\" format \"raw\" }\n"
            << "pcm.duplex { type asym capture.pcm \"qorv_capture\" playback.pcm \"qorv_playback\" }\n"
            << "pcm.!default \"duplex\"\n"
            // Its capture file does not exist, so the PCM cannot open.
            << "pcm.unopenable { type asym playback.pcm \"qorv_playback\" capture.pcm { type file slave.pcm "
               "\"null\" file \"/dev/null\" infile \""
            << d
            << "/missing.raw\" format \"raw\" } }\n"
            // A JACK server's ports, which take float samples only, and a plug that converts for them.
            // The server (see AlsaPacedTest.cpp) paces both in real time.
            << "pcm.jackraw { type jack playback_ports { 0 system:playback_1 1 system:playback_2 "
               "2 system:playback_3 3 system:playback_4 } capture_ports { 0 system:capture_1 1 "
               "system:capture_2 } }\n"
            << "pcm.paced { type plug slave.pcm \"jackraw\" }\n"
            // Capture as fast as the file goes, playback at the server's pace: the playback buffer fills.
            << "pcm.fastCapture { type asym capture.pcm \"qorv_capture\" playback.pcm \"paced\" }\n";
    }
    ~ConfigFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    ConfigFolder(const ConfigFolder&) = delete;
    ConfigFolder& operator=(const ConfigFolder&) = delete;

    std::filesystem::path path;
};

inline const std::filesystem::path& configFolder() {
    static const ConfigFolder folder;
    return folder.path;
}

class AlsaDriver : public testing::Test {
protected:
    void SetUp() override {
        setenv("HOME", configFolder().c_str(), 1);
        setenv("ZQ_ALSA_PCM", "duplex", 1);
        writeInput(16, 1);
        ASSERT_EQ(ZQ_Rts_Alsa::classInit(copyInputsToOutputs), ZQ_OK);
        driver = static_cast<ZQ_Rts_Alsa*>(ZQ_Rts_Alsa::drivers.head.next->owner);
        host.selected = driver;
        host.blocks = 0;
        host.wrongLengths = 0;
        host.unpointed = 0;
        host.stall = false;
    }
    void TearDown() override {
        host.selected = nullptr;
        if (!driver) return;
        if (driver->current) {
            EXPECT_EQ(driver->free(), ZQ_OK);
        }
        driver->exit();
        ZQ_Rts_Alsa::classExit();
    }

    // The capture file: `frames` frames of stereo samples of this width, varied and reproducible.
    void writeInput(int bits, size_t frames) {
        std::mt19937 random(static_cast<unsigned>(bits));
        input.resize(frames * 2 * static_cast<size_t>(bits / 8));
        for (uint8_t& byte : input) byte = static_cast<uint8_t>(random());
        std::ofstream(configFolder() / "in.raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
        std::filesystem::remove(configFolder() / "out.raw");
    }

    ZQ_Rts::Mode* findMode(int rate, int bits, int channels) {
        ZQ_Rts::Mode* found = nullptr;
        driver->modes.forEach<ZQ_Rts::Mode>([&](ZQ_Rts::Mode* m) {
            if (!found && m->rate == rate && m->bits == bits && m->channels == channels) found = m;
        });
        return found;
    }

    std::vector<uint8_t> playedBytes() { return readFile(configFolder() / "out.raw"); }

    zq_test::SavedEnvironment environment{"HOME", "ZQ_ALSA_PCM"};
    ZQ_Rts_Alsa* driver = nullptr;
    std::vector<uint8_t> input;
};

}  // namespace alsa_test
