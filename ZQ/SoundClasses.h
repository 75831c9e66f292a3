// The registry rows of the sound classes, in search order; both class tables start with them, so
// a sound-only program and the whole framework find these classes alike.
#pragma once

#include "ZQ/Core/Object.h"
#include "ZQ/Effect/Ampdet.h"
#include "ZQ/Effect/Bapass.h"
#include "ZQ/Effect/Copy.h"
#include "ZQ/Effect/Deline.h"
#include "ZQ/Effect/Dist.h"
#include "ZQ/Effect/Freqmul.h"
#include "ZQ/Effect/Hipass.h"
#include "ZQ/Effect/Koef.h"
#include "ZQ/Effect/Lopass.h"
#include "ZQ/Effect/OneSidedLimiter.h"
#include "ZQ/Effect/Oper.h"
#include "ZQ/Effect/Oversam.h"
#include "ZQ/Effect/Shift.h"
#include "ZQ/Effect/Zero.h"
#include "ZQ/Fourier/Noisegate.h"
#include "ZQ/Fourier/Transform.h"
#include "ZQ/Gener/Exp.h"
#include "ZQ/Gener/Gener.h"
#include "ZQ/Gener/White.h"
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
    {"ZQ_Effect_Freqmul", ZQ_Effect_Freqmul::options},     \
    {"ZQ_Effect_Nefreqmul", ZQ_Effect_Nefreqmul::options}, \
    {"ZQ_Effect_Gtzero", ZQ_Effect_Gtzero::options},       \
    {"ZQ_Effect_Ltzero", ZQ_Effect_Ltzero::options},       \
    {"ZQ_Effect_Bapass", ZQ_Effect_Bapass::options},       \
    {"ZQ_Effect_Ampdet", ZQ_Effect_Ampdet::options},       \
    {"ZQ_Effect_Copy", ZQ_Effect_Copy::options},           \
    {"ZQ_Effect_Oper", ZQ_Effect_Oper::options},           \
    {"ZQ_Effect_Koef", ZQ_Effect_Koef::options},           \
    {"ZQ_Effect_Dist", ZQ_Effect_Dist::options},           \
    {"ZQ_Effect_Deline", ZQ_Effect_Deline::options},       \
    {"ZQ_Effect_Oversam", ZQ_Effect_Oversam::options},     \
    {"ZQ_Effect_Shift", ZQ_Effect_Shift::options},         \
    {"ZQ_Effect_Nshift", ZQ_Effect_Nshift::options},       \
    {"ZQ_Fourier_Transform", ZQ_Fourier_Transform::options}, \
    {"ZQ_Fourier_Noisegate", ZQ_Fourier_Noisegate::options}, \
    {"ZQ_Gener", ZQ_Gener::options},                       \
    {"ZQ_Gener_White", ZQ_Gener_White::options},           \
    {"ZQ_Gener_Exp", ZQ_Gener_Exp::options}
// clang-format on
