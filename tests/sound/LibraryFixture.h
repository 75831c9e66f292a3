// A pipe of one block length with two input buffers and an output buffer that follow it, for the
// library effects: fill the inputs, run one block, read the output.
#pragma once

#include "PipeFixture.h"

class LibraryTest : public PipeFixture {
protected:
    void buildPipe(int32_t blockLength) {
        pipe = makePipe(blockLength);
        in = makeBuffer();
        in2 = makeBuffer();
        out = makeBuffer();
    }

    Samples blockOf(const Samples& input) {
        fill(in->primary, input);
        EXPECT_EQ(0, pipe->process());
        return primaryOf(out);
    }

    Samples blockOf(const Samples& first, const Samples& second) {
        fill(in2->primary, second);
        return blockOf(first);
    }

    ZQ_Soundpipe* pipe = nullptr;
    ZQ_Buffer* in = nullptr;
    ZQ_Buffer* in2 = nullptr;
    ZQ_Buffer* out = nullptr;
};
