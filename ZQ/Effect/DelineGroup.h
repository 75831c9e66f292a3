// The configuration tree of the multi-tap delay line: groups of taps, each group with its own output.
// Neither is a command class; the delay line's options make, select and set them.
#pragma once

#include <atomic>
#include <cstdint>

#include "ZQ/Core/Chain.h"
#include "ZQ/Core/Reference.h"
#include "ZQ/Sound/Buffer.h"

// One tap: reads the ring `time` back and scales what it reads by `amplitude`.
class ZQ_API ZQ_Effect_Deline_Group_Delay {
public:
    // Control threads set these while the audio thread compiles them into the plan once a block.
    std::atomic<int32_t> amplitude{0};  // factor with 31 fraction bits
    std::atomic<float> time{0.0f};      // samples when `inSamples`, else seconds
    std::atomic<bool> inSamples{false};
    // Where the last compiled plan holds the tap's delay and amplitude.
    int32_t timePosition = -1;
    int32_t amplitudePosition = -1;
    ZQ_Chain_Item membership{this};  // in its group's `delays`
};

// A set of taps summed into one output and fed back into the ring.
class ZQ_API ZQ_Effect_Deline_Group {
public:
    static constexpr int32_t kUnity = 8388607;  // just under 1.0 with 23 fraction bits

    std::atomic<int32_t> feedback{0};   // factor with 23 fraction bits
    std::atomic<int32_t> gain{kUnity};  // factor with 23 fraction bits
    ZQ_Ref<ZQ_Buffer> output;           // none: the group only feeds back
    ZQ_Chain_Item membership{this};     // in the delay line's `groups`
    ZQ_Chain delays;                    // owned
    ZQ_Effect_Deline_Group_Delay* currentDelay = nullptr;

    ZQ_Effect_Deline_Group() = default;
    ZQ_Effect_Deline_Group(const ZQ_Effect_Deline_Group&) = delete;
    ZQ_Effect_Deline_Group& operator=(const ZQ_Effect_Deline_Group&) = delete;
    ~ZQ_Effect_Deline_Group() { clearDelays(); }

    // Destroys every tap; none is current afterwards.
    void clearDelays();
    // The tap of this group at `handle`, or null; the handle is compared, never followed.
    ZQ_Effect_Deline_Group_Delay* delayAt(const void* handle);
};
