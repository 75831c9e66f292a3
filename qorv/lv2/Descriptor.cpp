// The sound binary's one entry: hosts find the plug-in's descriptor by index.
#include <lv2/core/lv2.h>

#include "qorv/lv2/Lv2Effect.h"

namespace {

using qorv::lv2::Lv2Effect;

Lv2Effect* effectOf(LV2_Handle handle) { return static_cast<Lv2Effect*>(handle); }

// A null from make, as for a rate the effect refuses, passes straight on and tells the host that
// instantiation failed.
LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const*) {
    return Lv2Effect::make(rate);
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) { effectOf(handle)->connect(port, data); }

void activate(LV2_Handle handle) { effectOf(handle)->activate(); }

void run(LV2_Handle handle, uint32_t frames) { effectOf(handle)->run(frames); }

// Nothing to undo here, since activate itself resets the pipe and marks the next run as a start.
void deactivate(LV2_Handle) {}

void cleanup(LV2_Handle handle) { Lv2Effect::destroy(effectOf(handle)); }

const void* extensionData(const char*) { return nullptr; }

// Filled by position, so the order must stay that of LV2_Descriptor's members.
const LV2_Descriptor descriptor = {
    qorv::lv2::kPluginUri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData,
};

}  // namespace

// Hosts count up from 0 until they get null, so index 1 ends the search.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &descriptor : nullptr;
}
