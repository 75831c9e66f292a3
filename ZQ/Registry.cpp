// The class registry of the command language, searched in this order; the first exact match wins.
#include "ZQ/Core/Option.h"
#include "ZQ/Effect/Copy.h"
#include "ZQ/Effect/Hipass.h"
#include "ZQ/Effect/Lopass.h"
#include "ZQ/Effect/Zero.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Effect.h"
#include "ZQ/Sound/Soundpipe.h"

const ZQ_Class __ZQ[] = {
    {"ZQ_Object", ZQ_Object::options},
    {"ZQ_Soundpipe", ZQ_Soundpipe::options},
    {"ZQ_Buffer", ZQ_Buffer::options},
    {"ZQ_Effect", ZQ_Effect::options},
    {"ZQ_Effect_Zero", ZQ_Effect_Zero::options},
    {"ZQ_Effect_Hipass", ZQ_Effect_Hipass::options},
    {"ZQ_Effect_Lopass", ZQ_Effect_Lopass::options},
    {"ZQ_Effect_Copy", ZQ_Effect_Copy::options},
    {nullptr, nullptr},
};
