// A helper that AlsaSystemCallsTest.cpp runs under strace: the ALSA driver streams 24-bit samples to
// four channels on the test configuration's "duplex" PCM, and the block callback marks blocks 10 and 60
// with a call of getppid, which nothing else on the audio thread makes. Writes the audio thread's
// scheduling policy ("fifo" or "other") and exits with 0 when both marks were made and free succeeded.
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

#include "AlsaFixture.h"

namespace {

std::atomic<int> marked{0};

void copyAndMark() {
    const int block = alsa_test::host.blocks.load();
    if (block == 10 || block == 60) {
        syscall(SYS_getppid);
        marked.fetch_add(1);
    }
    alsa_test::copyInputsToOutputs();
}

int stream() {
    setenv("HOME", alsa_test::configFolder().c_str(), 1);
    setenv("ZQ_ALSA_PCM", "duplex", 1);
    std::vector<uint8_t> input(480 * 200 * 2 * 3, 0x5a);
    std::ofstream(alsa_test::configFolder() / "in.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
    if (ZQ_Rts_Alsa::classInit(copyAndMark) != ZQ_OK) return 2;
    auto* driver = static_cast<ZQ_Rts_Alsa*>(ZQ_Rts_Alsa::drivers.head.next->owner);
    alsa_test::host.selected = driver;
    ZQ_Rts::Mode* chosen = nullptr;
    if (driver->init() == ZQ_OK)
        driver->modes.forEach<ZQ_Rts::Mode>([&](ZQ_Rts::Mode* m) {
            if (!chosen && m->rate == 48000 && m->bits == 24 && m->channels == 4) chosen = m;
        });
    if (!chosen || driver->mode(chosen) != ZQ_OK) return 3;
    const bool bothMarks = alsa_test::waitFor([] { return marked.load() >= 2; }, std::chrono::seconds(30));
    int policy = -1;
    sched_param priority{};
    pthread_getschedparam(alsa_test::host.audioThread.load(), &policy, &priority);
    std::printf("%s\n", policy == SCHED_FIFO ? "fifo" : "other");
    const bool freed = driver->free() == ZQ_OK;
    alsa_test::host.selected = nullptr;
    driver->exit();
    ZQ_Rts_Alsa::classExit();
    return bothMarks && freed ? 0 : 4;
}

}  // namespace

int main() { return stream(); }
