// The butterfly stages of the transform, in place over N interleaved complex values that are already in
// bit-reversed order. Forward halves every stage (the result is divided by N); backward does not.
#pragma once

#include <cstdint>

#include "ZQ_cfuncs/ZQ_cfuncs.h"

// The fastest way this processor has, chosen once when the program loads.
ZQ_API void ZQ_fourier_butterflies(int32_t* x, int32_t n, bool backward);
// The plain scalar stages, the reference the vector ones must equal bit for bit.
ZQ_API void ZQ_fourier_butterflies_portable(int32_t* x, int32_t n, bool backward);
