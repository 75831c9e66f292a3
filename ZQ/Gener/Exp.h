// An envelope: 2^25 for `hold` seconds from the last reset, then an exponential fall whose time
// constant is `decay`. Every reset starts it over.
#pragma once

#include <atomic>
#include <cstdint>

#include "ZQ/Gener/Gener.h"

class ZQ_API ZQ_Gener_Exp : public ZQ_Gener {
public:
    static constexpr int32_t kLevel = 1 << 25;  // the envelope's start

    ZQ_Ref<ZQ_Buffer> output;        // cleared when the buffer is deleted
    std::atomic<float> hold{0.0f};   // seconds
    std::atomic<float> decay{0.0f};  // seconds; 0 or less drops to silence once the hold is over
    int32_t elapsed = 0;             // samples since the last reset; stops at the 32-bit limit

    void process() override;
    void reset() override { elapsed = 0; }

    static ZQ_value m_beg(ZQ_Gener_Exp* self, ZQ_value value);
    static ZQ_value m_time(ZQ_Gener_Exp* self, ZQ_value value);
    static ZQ_value m_o(ZQ_Gener_Exp* self, ZQ_value value);

    static const ZQ_Option options[];
};
