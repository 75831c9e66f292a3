// Second-order band-pass centred on `frequency`, its band narrowing as `q` approaches 1 (the damping
// is 1/q - q). Honours the effect's mode; the filter's state always holds its own result.
#pragma once

#include <atomic>

#include "ZQ/Sound/Effect.h"

class ZQ_API ZQ_Effect_Bapass : public ZQ_Effect {
public:
    ZQ_Ref<ZQ_Buffer> input;  // cleared when the buffer is deleted
    ZQ_Ref<ZQ_Buffer> output;
    float frequency = 0.0f;  // Hz
    float q = 0.0f;          // -1 .. 1, of the sign of `frequency`; 0 and 1 in size leave the coefficients
    // Coefficients, c0 with 30 fraction bits, c1 and c2 with 31; all 0 (silence) until computed.
    std::atomic<int32_t> c0{0};
    std::atomic<int32_t> c1{0};
    std::atomic<int32_t> c2{0};
    int32_t x1 = 0, x2 = 0;  // the last two inputs, signal state
    int32_t y1 = 0, y2 = 0;  // the last two results

    void process() override;
    // A clock at which the band has no 32-bit coefficients keeps those it had, and is refused.
    void clockChanged() override;
    void reset() override { x1 = x2 = y1 = y2 = 0; }

    static ZQ_value m_i(ZQ_Effect_Bapass* self, ZQ_value value);
    static ZQ_value m_o(ZQ_Effect_Bapass* self, ZQ_value value);
    static ZQ_value m_f(ZQ_Effect_Bapass* self, ZQ_value value);
    static ZQ_value m_q(ZQ_Effect_Bapass* self, ZQ_value value);

    static const ZQ_Option options[];

private:
    enum class Band { none, computed, unstable, outOfRange };
    Band recompute();
    void retune(float& field, double v);
};
