// The family of effects that take no input and fill an output buffer. Not made by a command of its
// own; its members always write their result ("set").
#pragma once

#include "ZQ/Sound/Effect.h"

class ZQ_API ZQ_Gener : public ZQ_Effect {
public:
    void reset() override {}

    static const ZQ_Option options[];
};
