// What the two sound-card drivers (ALSA here, the wave devices on Windows) share: interleaved integer
// frames, stereo input, two or four outputs, and the names and format words of those channels.
#pragma once

#include <cstdint>
#include <cstdio>
#include <new>

#include "ZQ/Rts/Rts.h"

namespace zq::rts {

inline constexpr const char* kInputNames[] = {"Left", "Right"};
inline constexpr const char* kOutputNames[] = {"Left front", "Right front", "Left back", "Right back"};

// One channel of frames of `channels` interleaved samples of `bits` each: the stride is the frame.
constexpr uint32_t interleavedFormat(int bits, int channels) {
    return static_cast<uint32_t>(channels * bits / 8) | static_cast<uint32_t>(bits) << 8;
}

// A channel named `name` added to `list`, which owns it; null when memory runs out.
inline ZQ_Rts::Chan* addChannel(ZQ_Chain& list, const char* name) {
    auto* chan = new (std::nothrow) ZQ_Rts::Chan;
    if (!chan) return nullptr;
    std::snprintf(chan->name, sizeof chan->name, "%s", name);
    list.insert(chan);
    return chan;
}

// A mode with blocks of 10 ms added to `modes`; false when memory runs out.
inline bool addTenMillisecondMode(ZQ_Chain& modes, int rate, int bits, int channels) {
    auto* m = new (std::nothrow) ZQ_Rts::Mode(rate, bits, rate / 100, channels);
    if (!m) return false;
    modes.insert(m);
    return true;
}

}  // namespace zq::rts
