// The ASIO driver: one per ASIO driver installed on this computer, found in the registry and reached
// through its COM interface. The device calls back once per block with the half of its double
// buffers to process; every channel is pointed at that half before the block callback runs.
#pragma once

#include <atomic>
#include <cstdint>

#include "ZQ/Rts/Rts.h"

namespace asio {
struct Driver;
}  // namespace asio

class ZQ_Rts_Asio : public ZQ_Rts {
public:
    static constexpr int kMaxChannels = 16;
    static constexpr int kClassIdSize = 40;

    class Chan : public ZQ_Rts::Chan {
    public:
        int32_t index = 0;  // the ASIO driver's channel number in this direction, from 0
    };

    // One driver per subkey of the installed-driver list that names a class id, in registry order.
    static ZQ_result classInit(void (*block)());
    static void classExit();
    // The format word of an ASIO sample type, or 0 for a type that is not accepted.
    static uint32_t formatOf(long sampleType);
    // The answer to one asioMessage call.
    static long messageAnswer(long selector, long value);

    ZQ_Rts_Asio(const char* displayName, const char* classId);
    ~ZQ_Rts_Asio() override;

    ZQ_result init() override;
    ZQ_result exit() override;
    ZQ_result mode(Mode* mode) override;
    ZQ_result free() override;

    int32_t inputCount = 0;
    int32_t outputCount = 0;
    int32_t minimumSize = 0;
    int32_t maximumSize = 0;
    int32_t preferredSize = 0;
    int32_t granularity = 0;

    // The audio thread's work for one buffer switch; public so that tests can drive it directly.
    void switchBuffers(long index);

private:
    void release();

    char classId[kClassIdSize] = {};
    asio::Driver* driver = nullptr;
    // Room for 16 inputs and 16 outputs: inputs first, then outputs, in list order.
    struct Descriptor {
        long isInput;
        long channelNum;
        void* buffers[2];
    } descriptors[2 * kMaxChannels] = {};
    // Raised by mode once streaming, lowered by free; a buffer switch in progress holds `busy`.
    std::atomic<bool> streaming{false};
    std::atomic<int> busy{0};
};
