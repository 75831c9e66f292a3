// The class table of a program without pictures or windows: the sound classes alone.
#include "ZQ/SoundClasses.h"

const ZQ_Class __ZQ[] = {
    ZQ_SOUND_CLASS_ROWS,
    {nullptr, nullptr},
};
