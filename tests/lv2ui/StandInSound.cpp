// A stand-in for the sound side, for running the user interface in Debian's jalv: the product's ports
// by index and symbol, its input copied to both outputs, and two control outputs after them that
// repeat the switch and the cutoff, so the host prints what the interface wrote. The real sound side
// is tested on its own.
#include <lv2/core/lv2.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {

constexpr uint32_t kPorts = 7;  // in, out_1, out_2, state, cutoff, state_seen, cutoff_seen

struct StandIn {
    void* ports[kPorts] = {};
};

LV2_Handle instantiate(const LV2_Descriptor*, double, const char*, const LV2_Feature* const*) {
    return new (std::nothrow) StandIn;
}

void connect(LV2_Handle handle, uint32_t port, void* data) {
    if (port < kPorts) static_cast<StandIn*>(handle)->ports[port] = data;
}

void run(LV2_Handle handle, uint32_t frames) {
    void* const* ports = static_cast<StandIn*>(handle)->ports;
    for (uint32_t out : {1u, 2u})
        if (ports[0] && ports[out] && ports[out] != ports[0])
            std::memmove(ports[out], ports[0], frames * sizeof(float));
    for (uint32_t control : {3u, 4u})
        if (ports[control] && ports[control + 2])
            *static_cast<float*>(ports[control + 2]) = *static_cast<float*>(ports[control]);
}

void cleanup(LV2_Handle handle) { delete static_cast<StandIn*>(handle); }

const LV2_Descriptor kDescriptor{"https://qorv.example/plugins/highpass",
                                 &instantiate,
                                 &connect,
                                 nullptr,
                                 &run,
                                 nullptr,
                                 &cleanup,
                                 nullptr};

}  // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
