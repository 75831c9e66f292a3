// The host's side of the plug-in interface: the callback every effect instance of this program is
// created with. It answers the few requests the effect makes of a host and nothing else.
#pragma once

#include <cstdint>

#include "vst2/Abi.h"

namespace qorv::host {

// The name this host gives when an effect asks for the host's vendor.
inline constexpr char kHostVendor[] = "QORV";

// Version 2400, idle 0, the vendor text (answer 1); every other request 0.
intptr_t hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

}  // namespace qorv::host
