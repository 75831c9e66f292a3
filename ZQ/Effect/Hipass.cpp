/*
 * Subtracts a running low-pass from the input and overwrites the output with the difference,
 * ignoring the effect's mode. The low-pass value carries over from block to block in the state.
 */
#include "ZQ/Effect/Hipass.h"

const ZQ_Option ZQ_Effect_Hipass::options[] = {
    ZQ_creator_row<ZQ_Effect_Hipass>(),
    ZQ_option_row<&ZQ_FirstOrderFilter::m_i>("i", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_FirstOrderFilter::m_o>("o", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_FirstOrderFilter::m_f>("f"),
    ZQ_parent_row(ZQ_Effect::options),
};

void ZQ_Effect_Hipass::process() {
    const auto [out, in, n] = block();

    // A new cutoff applies from the next block: the coefficient is read once.
    const uint32_t k = coefficient.load(std::memory_order_relaxed);
    const uint32_t halfK = k >> 1;
    uint32_t z = static_cast<uint32_t>(state);
    for (int32_t i = 0; i < n; ++i) {
        // Reading x before out[i] is written lets input and output share one buffer.
        const int32_t x = in[i];
        z = ZQ_lowpass_step(z, x, k, halfK);
        // Unsigned subtraction wraps on overflow, where signed would be undefined.
        out[i] = static_cast<int32_t>(static_cast<uint32_t>(x) - z);
    }
    state = static_cast<int32_t>(z);
}
