// The class registry of the command language, searched in this order; the first exact match wins.
#include "ZQ/Core/Option.h"
#include "ZQ/Effect/Copy.h"
#include "ZQ/Effect/Hipass.h"
#include "ZQ/Effect/Lopass.h"
#include "ZQ/Effect/Zero.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Effect.h"
#include "ZQ/Sound/Soundpipe.h"
#include "ZQ/Wid/Butt.h"
#include "ZQ/Wid/Knob.h"
#include "ZQ/Wid/Pic.h"
#include "ZQ/Wid/Text/Text.h"
#include "ZQ/Wid/Wid.h"

const ZQ_Class __ZQ[] = {
    {"ZQ_Object", ZQ_Object::options},
    {"ZQ_Soundpipe", ZQ_Soundpipe::options},
    {"ZQ_Buffer", ZQ_Buffer::options},
    {"ZQ_Effect", ZQ_Effect::options},
    {"ZQ_Effect_Zero", ZQ_Effect_Zero::options},
    {"ZQ_Effect_Hipass", ZQ_Effect_Hipass::options},
    {"ZQ_Effect_Lopass", ZQ_Effect_Lopass::options},
    {"ZQ_Effect_Copy", ZQ_Effect_Copy::options},
    {"ZQ_Wid", ZQ_Wid::options},
    {"ZQ_Wid_Pic", ZQ_Wid_Pic::options},
    {"ZQ_Wid_Butt", ZQ_Wid_Butt::options},
    {"ZQ_Wid_Knob", ZQ_Wid_Knob::options},
    {"ZQ_Wid_Text", ZQ_Wid_Text::options},
    {nullptr, nullptr},
};
