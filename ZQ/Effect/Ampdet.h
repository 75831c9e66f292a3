// Rectifier and envelope follower: `rectified` gets |x|, `output` an envelope that rises toward |x|
// with the attack factor and falls with the release factor. The envelope honours the effect's mode;
// the rectified signal is always written as it is.
#pragma once

#include <atomic>

#include "ZQ/Sound/Effect.h"

class ZQ_API ZQ_Effect_Ampdet : public ZQ_Effect {
public:
    ZQ_Ref<ZQ_Buffer> input;  // cleared when the buffer is deleted
    ZQ_Ref<ZQ_Buffer> output;
    ZQ_Ref<ZQ_Buffer> rectified;
    float attackFrequency = 0.0f;  // Hz
    float releaseFrequency = 0.0f;
    std::atomic<int32_t> attack{0};  // smoothing factors as fractions of 2^31
    std::atomic<int32_t> release{0};
    int32_t envelope = 0;  // signal state, a sample

    enum class Factor { none, computed, runsAway };
    // The smoothing factor 2 pi f / (2 pi f + clock) for `frequency` f; none (nothing to change) while
    // `clock` is 0, and none either where it would be negative. A frequency of 0 follows at once.
    static Factor factorFor(float frequency, int32_t clock, int32_t& factor);

    void process() override;
    // A clock at which a factor would run away keeps the factors there were, and is refused.
    void clockChanged() override;
    void reset() override { envelope = 0; }

    static ZQ_value m_i(ZQ_Effect_Ampdet* self, ZQ_value value);
    static ZQ_value m_o(ZQ_Effect_Ampdet* self, ZQ_value value);
    static ZQ_value m_a(ZQ_Effect_Ampdet* self, ZQ_value value);
    static ZQ_value m_f1(ZQ_Effect_Ampdet* self, ZQ_value value);
    static ZQ_value m_f2(ZQ_Effect_Ampdet* self, ZQ_value value);

    static const ZQ_Option options[];

private:
    // Both factors for the current frequencies and clock; false, changing neither, when one would run
    // away.
    bool retune();
    void setFrequency(float& field, double v);
    template <bool Rectify, bool Follow, int32_t Mode>
    void detect(const int32_t* in, int32_t* rect, int32_t* out, int32_t n);
};
