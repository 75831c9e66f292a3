// A pipe of `Block` samples with one input and one output buffer, for the effects that are judged on
// whole signals streamed through them block by block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "PipeFixture.h"

template <int32_t Block>
class StreamFixture : public PipeFixture {
protected:
    void SetUp() override {
        PipeFixture::SetUp();
        pipe = makePipe(Block);
        in = makeBuffer();
        out = makeBuffer();
    }

    // Runs `signal` through the pipe block by block and answers the whole output; a last part shorter
    // than a block is left out.
    Samples stream(const Samples& signal) {
        Samples result;
        for (std::size_t at = 0; at + Block <= signal.size(); at += Block) {
            std::copy(signal.begin() + at, signal.begin() + at + Block, in->primary);
            pipe->process();
            const Samples block = primaryOf(out);
            result.insert(result.end(), block.begin(), block.end());
        }
        return result;
    }

    // A reproducible full-band signal a quarter of the 32-bit range high.
    static Samples noise(std::size_t n, uint32_t seed) {
        Samples s(n);
        for (int32_t& x : s) {
            seed = seed * 1664525u + 1013904223u;
            x = static_cast<int32_t>(seed) >> 2;
        }
        return s;
    }

    ZQ_Soundpipe* pipe = nullptr;
    ZQ_Buffer* in = nullptr;
    ZQ_Buffer* out = nullptr;
};
