// A processing chain: effects run in order, one block at a time, over the pipe's buffers.
#pragma once

#include <cstdint>

#include "ZQ/Core/Chain.h"
#include "ZQ/Core/Object.h"
#include "ZQ/Core/Reference.h"

class ZQ_Effect;

class ZQ_API ZQ_Soundpipe : public ZQ_Object {
public:
    // The pipe being built: buffers and effects made while it is set join it. One per process;
    // pipes are built on one thread at a time.
    static ZQ_Soundpipe* current;

    int32_t blockLength = 0;       // samples per block, followed by buffers sized with length -1
    ZQ_Chain effects;              // ZQ_Effect, in processing order
    ZQ_Ref<ZQ_Effect> insertMark;  // new effects go in front of it; at the end when null
    ZQ_Chain buffers;              // ZQ_Buffer, in creation order

    ZQ_Soundpipe() = default;
    // Lets its members go (they then belong to no pipe) so that none keeps a dangling pipe.
    ~ZQ_Soundpipe() override;

    // Runs one block on the audio thread: allocates nothing, locks nothing. Always returns 0.
    int process();
    // Clears every buffer and the signal state of every effect.
    void reset();

    // "current" as the whole creation argument addresses the pipe being built; anything else makes a
    // new pipe, which is being built from then on.
    static ZQ_Object* create();

    static ZQ_value m_bl(ZQ_Soundpipe* self, ZQ_value value);
    static ZQ_value m_be(ZQ_Soundpipe* self, ZQ_value value);
    static ZQ_value m_b(ZQ_Soundpipe* self, ZQ_value value);
    static ZQ_value m_e(ZQ_Soundpipe* self, ZQ_value value);

    static const ZQ_Option options[];
};
