// White noise: each sample one of 32768 equally likely steps of 65536, from -2^30 up to just below 2^30.
#pragma once

#include <cstdint>

#include "ZQ/Gener/Gener.h"

class ZQ_API ZQ_Gener_White : public ZQ_Gener {
public:
    ZQ_Ref<ZQ_Buffer> output;  // cleared when the buffer is deleted

    void process() override;

    static ZQ_value m_o(ZQ_Gener_White* self, ZQ_value value);

    static const ZQ_Option options[];
};
