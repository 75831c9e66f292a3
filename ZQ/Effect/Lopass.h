// First-order RC low-pass; combines its result into the output by the effect's mode.
#pragma once

#include "ZQ/Effect/FirstOrderFilter.h"

class ZQ_API ZQ_Effect_Lopass : public ZQ_FirstOrderFilter {
public:
    void process() override;

    static const ZQ_Option options[];
};
