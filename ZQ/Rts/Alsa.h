// The driver that records and plays through ALSA: stereo capture and 2 or 4 playback channels on one
// PCM ("default", or the one ZQ_ALSA_PCM names), in periods of 10 ms, eight to a buffer. A thread of its
// own reads each captured period, calls the block callback and hands the outputs to playback.
#pragma once

#include <atomic>
#include <cstdint>

#include "ZQ/Rts/Rts.h"

class ZQ_Rts_Alsa : public ZQ_Rts {
public:
    // Creates the one ALSA driver and registers it in its class list and in ZQ_Rts_instances.
    static ZQ_result classInit(BlockCallback block);
    // Unlinks every ALSA driver from both lists and deletes it.
    static void classExit();

    static ZQ_Chain drivers;

    ZQ_Rts_Alsa();
    ~ZQ_Rts_Alsa() override;

    ZQ_result init() override;
    ZQ_result mode(ZQ_Rts::Mode* m) override;
    ZQ_result free() override;

    // The PCM that init and mode open: ZQ_ALSA_PCM when set and not empty, else "default".
    static const char* pcmName();

    // Capture or playback overruns and underruns recovered since the last mode.
    uint32_t xruns() const { return xrunCount.load(std::memory_order_relaxed); }
    // Blocks whose output was dropped because the playback buffer was full, since the last mode.
    uint32_t droppedBlocks() const { return droppedCount.load(std::memory_order_relaxed); }
    // Whether capture and playback start and stop together (the PCM accepted the link).
    bool linked() const;

private:
    struct Stream;  // the open PCMs, the block memory and the streaming thread of one mode

    void streamLoop();
    void closeStream();

    Stream* stream = nullptr;
    std::atomic<uint32_t> xrunCount{0};
    std::atomic<uint32_t> droppedCount{0};
};
