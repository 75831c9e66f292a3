// First-order high-pass: the input minus its RC low-pass. Always writes its result ("set").
#pragma once

#include "ZQ/Effect/FirstOrderFilter.h"

class ZQ_API ZQ_Effect_Hipass : public ZQ_FirstOrderFilter {
public:
    void process() override;

    static const ZQ_Option options[];
};
