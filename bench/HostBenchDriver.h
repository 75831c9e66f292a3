// A driver for timing the stand-alone host's block callback: one float input and two float outputs of
// kBlock frames on arrays of its own, one mode at kRate. Whoever times it calls the block callback as
// the driver's audio thread would.
#pragma once

#include <cstdint>
#include <vector>

#include "ZQ/Rts/Rts.h"
#include "host/standalone/StandaloneHost.h"

namespace host_bench {

inline constexpr int32_t kBlock = 256;
inline constexpr int32_t kRate = 48000;

class BenchDriver : public ZQ_Rts {
public:
    static inline ZQ_Chain classDrivers;
    static inline BenchDriver* only = nullptr;
    // What the input carries; set before the host loads its drivers.
    static inline std::vector<float> signal = std::vector<float>(kBlock);

    static ZQ_result classInit(ZQ_Rts::BlockCallback) {
        only = new BenchDriver;
        only->enlist(classDrivers);
        return ZQ_OK;
    }
    static void classExit() {
        deleteAll(classDrivers);
        only = nullptr;
    }

    BenchDriver() : ZQ_Rts("Bench") {}
    ZQ_result init() override {
        modes.insert(new Mode(kRate, 32, kBlock, 2));
        inputs.insert(channel(input.data()));
        return ZQ_OK;
    }
    ZQ_result mode(Mode* m) override {
        ZQ_Rts::mode(m);
        outputs.insert(channel(left.data()));
        outputs.insert(channel(right.data()));
        return ZQ_OK;
    }

    std::vector<float> input = signal, left = std::vector<float>(kBlock), right = std::vector<float>(kBlock);

private:
    static Chan* channel(float* samples) {
        auto* chan = new Chan;
        chan->format = qorv::host::StandaloneHost::kFloatFormat;
        chan->count = kBlock;
        chan->data = reinterpret_cast<uint8_t*>(samples);
        return chan;
    }
};

// The host on the bench driver with `count` instances, every one connected to the input; false if
// one of them could not be connected.
inline bool connectInstances(qorv::host::StandaloneHost& host, int count) {
    using qorv::host::StandaloneHost;
    host.startUp();
    for (int k = 1; k < count; ++k) {
        host.command(StandaloneHost::kAdd);
        host.command(StandaloneHost::kConnectInput + 0);
    }
    for (int k = 0; k < count; ++k)
        if (host.instanceInput(k) != 0) return false;
    return host.instanceCount() == count;
}

inline qorv::host::HostSetup benchSetup() {
    qorv::host::HostSetup setup;
    setup.driverClasses = {{&BenchDriver::classInit, &BenchDriver::classExit}};
    return setup;
}

}  // namespace host_bench
