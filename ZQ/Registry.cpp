// The class table of the whole framework, searched in this order; the first exact match wins.
#include "ZQ/SoundClasses.h"
#include "ZQ/Wid/Butt.h"
#include "ZQ/Wid/Knob.h"
#include "ZQ/Wid/Pal.h"
#include "ZQ/Wid/Pic.h"
#include "ZQ/Wid/Text/Text.h"
#include "ZQ/Wid/Wid.h"

const ZQ_Class __ZQ[] = {
    ZQ_SOUND_CLASS_ROWS,
    {"ZQ_Wid", ZQ_Wid::options},
    {"ZQ_Wid_Pic", ZQ_Wid_Pic::options},
    {"ZQ_Wid_Butt", ZQ_Wid_Butt::options},
    {"ZQ_Wid_Knob", ZQ_Wid_Knob::options},
    {"ZQ_Wid_Pal", ZQ_Wid_Pal::options},
    {"ZQ_Wid_Pal_Line", ZQ_Wid_Pal_Line::options},
    {"ZQ_Wid_Text", ZQ_Wid_Text::options},
    {nullptr, nullptr},
};
