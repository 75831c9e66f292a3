// The program's shared pseudo-random sequence.
#pragma once

#include <cstdint>

#include "ZQ_cfuncs/ZQ_cfuncs.h"

// The program's one pseudo-random sequence, shared by every noise generator: non-negative values
// with 31 random bits. Its state is read once per block and written back after it, so taking values
// locks nothing; two generators running at once on different threads may repeat each other's values.
class ZQ_API ZQ_SharedRandom {
public:
    ZQ_SharedRandom();
    ~ZQ_SharedRandom();
    ZQ_SharedRandom(const ZQ_SharedRandom&) = delete;
    ZQ_SharedRandom& operator=(const ZQ_SharedRandom&) = delete;

    int32_t next() {
        // A 64-bit linear congruential step; its upper bits are the random ones.
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        return static_cast<int32_t>(state_ >> 33);
    }

private:
    uint64_t state_;
};
