// What every plug-in entry does with the application's sound, so that the VST 2.x effect and the LV2
// plug-in play the same pipe in the same way: take the host's sample rate, and carry a host block of
// any length through the pipe in fixed point.
#pragma once

#include <cstdint>

class ZQ_Application;

namespace qorv::plugin {

// Hands `rate` to every effect of the pipe by command, truncated to whole Hz, and answers true; a rate
// the effects do not take (not a number, infinite, below 1 Hz or above their highest clock) changes
// nothing and answers false.
bool takeSampleRate(ZQ_Application& application, double rate);

// One host block: in one pass while the pipe is steady (SteadyBlock.h), otherwise cut into pieces of at
// most the application's block, each converted to fixed point, run through the pipe and converted back into
// `left` and, unless it is null or the same array, `right`. The input may be either output (in-place
// processing).
void runBlock(ZQ_Application& application, const float* input, float* left, float* right, int32_t frames);

}  // namespace qorv::plugin
