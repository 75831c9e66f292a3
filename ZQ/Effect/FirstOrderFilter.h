// What the first-order high-pass and low-pass share: two buffers, a cutoff, its smoothing
// coefficient and the low-pass state.
#pragma once

#include <atomic>
#include <cstdint>

#include "ZQ/Sound/Effect.h"

// One step of the RC low-pass: z moves toward x by (x - z) * k / 2^32, rounded down. Offsetting the
// difference by 2^31 lets one unsigned 32 x 32 -> 64 multiply do the scaling; subtracting k / 2 takes
// the offset out again, so x == z gives exactly 0 and the state never creeps. Adding 2^31 is a flip of
// the top bit, and k / 2 comes off z beside the multiply. That difference is added to the product's
// upper half before the shift (the lower half is untouched, so nothing carries): written as a sum of
// the shifted product, compilers move the subtraction of k / 2 behind the multiply, where each sample
// waits for it. The state's path is one subtract, the multiply, one add and the shift.
inline uint32_t ZQ_lowpass_step(uint32_t z, int32_t x, uint32_t k, uint32_t halfK) {
    const uint32_t u = (static_cast<uint32_t>(x) ^ 0x80000000u) - z;
    const uint64_t base = static_cast<uint64_t>(z - halfK) << 32;
    return static_cast<uint32_t>((static_cast<uint64_t>(u) * k + base) >> 32);
}

class ZQ_API ZQ_FirstOrderFilter : public ZQ_Effect {
public:
    ZQ_Ref<ZQ_Buffer> input;  // cleared when the buffer is deleted
    ZQ_Ref<ZQ_Buffer> output;
    std::atomic<int32_t> frequency{0};     // cutoff in whole Hz
    std::atomic<uint32_t> coefficient{0};  // smoothing factor as a fraction of 2^32; 0 passes the input
    int32_t state = 0;                     // the low-pass value, a sample

    // The coefficient for `frequency` at sample rate `clock`; false when either is 0 (or the result is
    // no number), and then the coefficient stays as it was.
    static bool coefficientFor(int32_t frequency, int32_t clock, uint32_t& coefficient);

    void clockChanged() override;
    void reset() override { state = 0; }

    static ZQ_value m_i(ZQ_FirstOrderFilter* self, ZQ_value value);
    static ZQ_value m_o(ZQ_FirstOrderFilter* self, ZQ_value value);
    static ZQ_value m_f(ZQ_FirstOrderFilter* self, ZQ_value value);

protected:
    void recompute();
    struct Block {
        int32_t* out;
        const int32_t* in;
        int32_t n;  // 0 unless both buffers have planes
    };
    // This block's planes, the output fetched first, and the samples to run.
    Block block();
};

// Sets a buffer reference from an object value and answers it; other kinds leave it as it is.
ZQ_value ZQ_buffer_option(ZQ_Ref<ZQ_Buffer>& reference, const ZQ_value& value);
