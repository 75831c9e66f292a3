// One instance of the effect, reached only through its record: made by the plug-in's entry with this
// host's callback and closed when the handle goes. Offline rendering uses it now; the live host's
// instances will hold one each.
#pragma once

#include <cstdint>

#include "vst2/Abi.h"

namespace qorv::host {

class Plugin {
public:
    // The effect's parameters as the host numbers them.
    static constexpr int32_t kSwitchParameter = 0;  // 0.0 off, 1.0 on
    static constexpr int32_t kCutoffParameter = 1;  // the knob's position, 0..1

    // What happens to the effect's own lines on standard error while it closes (it lists its empty
    // widget slots there): offline jobs keep them off the terminal, beside their own messages.
    enum class CloseOutput { Keep, Discard };

    // Calls the entry; check `valid` before use.
    explicit Plugin(CloseOutput closeOutput = CloseOutput::Keep);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // False when the entry gave no effect, or something that is not a usable effect record.
    bool valid() const { return effect_ != nullptr; }
    AEffect* record() const { return effect_; }

    void setSampleRate(float rate);
    void setParameter(int32_t index, float value);
    float parameter(int32_t index) const;
    // One input array and two output arrays of `frames` samples each.
    void process(float* input, float* left, float* right, int32_t frames);

private:
    AEffect* effect_ = nullptr;
    CloseOutput closeOutput_;
};

}  // namespace qorv::host
