// Eightfold oversampling: between two inputs, the outputs go from the line that leaves the older one
// along its slope to the line that arrives at the newer one along its own, so the result runs two
// inputs late. Integer arithmetic only; it works through the effect's planes, so it fades when
// switched, and always writes its result ("set").
#pragma once

#include <atomic>
#include <cstdint>

#include "ZQ/Sound/Effect.h"

class ZQ_API ZQ_Effect_Oversam : public ZQ_Effect {
public:
    static constexpr int32_t kFactor = 8;

    ZQ_Ref<ZQ_Buffer> input;  // cleared when the buffer is deleted
    ZQ_Ref<ZQ_Buffer> output;
    std::atomic<int32_t> factor{1};  // stored and reported only: the rate always rises eightfold
    // The three newest inputs over 8, oldest first, and the slopes (per output sample) at p0 and p1.
    int32_t p0 = 0, p1 = 0, p2 = 0;
    int32_t q0 = 0, q1 = 0;

    void process() override;
    void reset() override { p0 = p1 = p2 = q0 = q1 = 0; }

    static ZQ_value m_i(ZQ_Effect_Oversam* self, ZQ_value value);
    static ZQ_value m_o(ZQ_Effect_Oversam* self, ZQ_value value);
    static ZQ_value m_k(ZQ_Effect_Oversam* self, ZQ_value value);

    static const ZQ_Option options[];
};
