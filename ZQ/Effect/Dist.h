// A soft clipper: the signal is halved twice, clipped hard at `threshold`, and what lies beyond is
// squeezed into a knee of width 2 `knee`; a bias follows the clipped part so that the effect stays
// transparent below the threshold. Always writes its result ("set").
#pragma once

#include <atomic>

#include "ZQ/Sound/Effect.h"

class ZQ_API ZQ_Effect_Dist : public ZQ_Effect {
public:
    ZQ_Ref<ZQ_Buffer> input;  // cleared when the buffer is deleted
    ZQ_Ref<ZQ_Buffer> output;
    int32_t bias = 0;                        // signal state, a quarter-scale sample
    std::atomic<int32_t> biasRate{1 << 26};  // the bias's step as a fraction of 2^32
    float speed = 0.0f;                      // sets biasRate, at 48 kHz
    std::atomic<int32_t> drive{1 << 24};     // 2^29 per unit of `-d`, -1 .. 1
    std::atomic<int32_t> knee{0};            // derived from drive and softness
    std::atomic<int32_t> threshold{0};       // derived from drive and softness
    int32_t kneeShift = 1;                   // no option changes it
    std::atomic<int32_t> flags{0};           // bit 0: asymmetric clipping
    double softness = 0.5;                   // the share of the drive given to the knee

    ZQ_Effect_Dist() { recomputeKnee(); }

    void process() override;
    void clockChanged() override { recomputeBiasRate(); }
    void reset() override { bias = 0; }

    static ZQ_value m_i(ZQ_Effect_Dist* self, ZQ_value value);
    static ZQ_value m_o(ZQ_Effect_Dist* self, ZQ_value value);
    static ZQ_value m_d(ZQ_Effect_Dist* self, ZQ_value value);
    static ZQ_value m_s(ZQ_Effect_Dist* self, ZQ_value value);
    static ZQ_value m_k(ZQ_Effect_Dist* self, ZQ_value value);
    static ZQ_value m_l(ZQ_Effect_Dist* self, ZQ_value value);

    static const ZQ_Option options[];

private:
    void recomputeKnee();
    void recomputeBiasRate();
    template <bool Asymmetric>
    void clip(const int32_t* in, int32_t* out, int32_t n);
};
