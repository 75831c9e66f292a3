// The product's pipe in its steady state, run as one pass over the host's block: while no effect is
// switching, copy, high-pass and copy again come to the conversion in, the filter step and the
// conversion out, sample by sample, with nothing stored in between. The filter's step is a chain of
// dependent operations; in one loop the conversions run beside it instead of after it, and the
// speed no longer depends on where the host's arrays lie beside the pipe's buffers.
#pragma once

#include <cstdint>

class ZQ_Application;

namespace qorv::plugin {

// Processes `frames` samples of `input` into `left` and, unless it is null or the same array, `right`,
// exactly as the pipe run piece by piece would, and answers true; answers false and touches nothing
// when the pipe is not steady (an effect switching, a mode or stride other than the plain one, a
// buffer too short or not the pipe's), so that the caller runs the pipe itself.
bool processSteadyBlock(ZQ_Application& application, const float* input, float* left, float* right,
                        int32_t frames, int32_t piece);

}  // namespace qorv::plugin
