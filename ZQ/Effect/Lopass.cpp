/*
 * Smooths the input with the shared low-pass step and merges the result into the output by the
 * effect's mode. The state carries over between blocks.
 */
#include "ZQ/Effect/Lopass.h"

const ZQ_Option ZQ_Effect_Lopass::options[] = {
    ZQ_creator_row<ZQ_Effect_Lopass>(),
    ZQ_option_row<&ZQ_FirstOrderFilter::m_i>("i", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_FirstOrderFilter::m_o>("o", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_FirstOrderFilter::m_f>("f"),
    ZQ_parent_row(ZQ_Effect::options),
};

void ZQ_Effect_Lopass::process() {
    const auto [out, in, n] = block();

    const uint32_t k = coefficient.load(std::memory_order_relaxed);
    const uint32_t halfK = k >> 1;
    uint32_t z = static_cast<uint32_t>(state);
    // The mode is loaded once per block and reaches the lambda as a type, so ZQ_combine gets it as
    // a template constant inside the loop.
    ZQ_with_mode(mode.load(std::memory_order_relaxed), [&](auto m) {
        for (int32_t i = 0; i < n; ++i) {
            z = ZQ_lowpass_step(z, in[i], k, halfK);
            out[i] = ZQ_combine<decltype(m)::value>(out[i], static_cast<int32_t>(z));
        }
    });
    state = static_cast<int32_t>(z);
}
