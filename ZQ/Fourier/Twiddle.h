// The rotation factors that every Fourier transform of the program shares, built once on first use.
#pragma once

#include <cstdint>

#include "ZQ_cfuncs/ZQ_cfuncs.h"

struct ZQ_Fourier_Twiddles {
    // The finest table resolves quarter turns into 2048 steps, so transforms reach 2^12 points.
    static constexpr int32_t kSteps = 2048;
    static constexpr int32_t kMaxPoints = 2 * kSteps;

    // cos and sin of j pi / 2048 as fractions of 2^31 (times 2^31 - 1, truncated toward zero).
    int32_t cosine[kSteps];
    int32_t sine[kSteps];
    // The same factors laid out per butterfly stage, so that a stage reads them in a row: the stage of
    // half size h finds its factor b at index h + b (index 0 is unused).
    int32_t stageCosine[kMaxPoints];
    int32_t stageSine[kMaxPoints];
    // j with its 12 bits in reverse order; shifted right by 12 - bits it reverses fewer bits.
    uint16_t reversed[kMaxPoints];
};

// The table, built by the first caller; later callers, on any thread, get the same one.
ZQ_API const ZQ_Fourier_Twiddles& ZQ_fourier_twiddles();
