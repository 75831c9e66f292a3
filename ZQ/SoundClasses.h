// The registry rows of the sound classes, in search order; both class tables start with them, so
// a sound-only program and the whole framework find these classes alike.
#pragma once

#include "ZQ/Core/Object.h"
#include "ZQ/Effect/Copy.h"
#include "ZQ/Effect/Hipass.h"
#include "ZQ/Effect/Lopass.h"
#include "ZQ/Effect/Zero.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Effect.h"
#include "ZQ/Sound/Soundpipe.h"

// clang-format off
#define ZQ_SOUND_CLASS_ROWS                                \
    {"ZQ_Object", ZQ_Object::options},                     \
    {"ZQ_Soundpipe", ZQ_Soundpipe::options},               \
    {"ZQ_Buffer", ZQ_Buffer::options},                     \
    {"ZQ_Effect", ZQ_Effect::options},                     \
    {"ZQ_Effect_Zero", ZQ_Effect_Zero::options},           \
    {"ZQ_Effect_Hipass", ZQ_Effect_Hipass::options},       \
    {"ZQ_Effect_Lopass", ZQ_Effect_Lopass::options},       \
    {"ZQ_Effect_Copy", ZQ_Effect_Copy::options}
// clang-format on
