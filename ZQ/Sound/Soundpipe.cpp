#include "ZQ/Sound/Soundpipe.h"

#include <cstring>
#include <new>

#include "ZQ/Core/Interpreter.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Effect.h"

ZQ_Soundpipe* ZQ_Soundpipe::current = nullptr;

const ZQ_Option ZQ_Soundpipe::options[] = {
    ZQ_creator_row(&ZQ_Soundpipe::create),
    ZQ_option_row<&ZQ_Soundpipe::m_bl>("bl"),
    ZQ_option_row<&ZQ_Soundpipe::m_be>("be", ZQ_Effect::options),
    ZQ_option_row<&ZQ_Soundpipe::m_b>("b"),
    ZQ_option_row<&ZQ_Soundpipe::m_e>("e"),
    ZQ_parent_row(ZQ_Object::options),
};

ZQ_Soundpipe::~ZQ_Soundpipe() {
    effects.forEach<ZQ_Effect>([this](ZQ_Effect* effect) {
        effects.remove(&effect->membership);
        effect->pipe = nullptr;
    });
    buffers.forEach<ZQ_Buffer>([this](ZQ_Buffer* buffer) {
        buffers.remove(&buffer->membership);
        if (buffer->pipe == this) buffer->pipe = nullptr;
    });
    if (current == this) current = nullptr;
}

ZQ_Object* ZQ_Soundpipe::create() {
    // The creation argument runs to the end of the command: "current -bl 256" makes a new pipe.
    if (ZQ_specialobject && std::strcmp(ZQ_specialobject, "current") == 0) return current;
    auto* pipe = new (std::nothrow) ZQ_Soundpipe;
    if (pipe) current = pipe;
    return pipe;
}

int ZQ_Soundpipe::process() {
    buffers.forEach<ZQ_Buffer>([](ZQ_Buffer* buffer) { buffer->side = 0; });
    effects.forEach<ZQ_Effect>([](ZQ_Effect* effect) {
        // One reading of the switch per block, so the block's direction and its bookkeeping agree.
        const bool on = effect->on.load(std::memory_order_relaxed);
        if (on || effect->wasOn) {
            if (!effect->ready) effect->prepare();
            if (effect->ready) {
                effect->direction = on == effect->wasOn ? 0 : (on ? 1 : -1);
                effect->process();
            }
        }
        if (effect->wasOn != on) {
            if (!on) effect->reset();
            effect->wasOn = on;
        }
    });
    return 0;
}

void ZQ_Soundpipe::reset() {
    buffers.forEach<ZQ_Buffer>([](ZQ_Buffer* buffer) { buffer->clear(); });
    effects.forEach<ZQ_Effect>([](ZQ_Effect* effect) { effect->reset(); });
}

ZQ_value ZQ_Soundpipe::m_bl(ZQ_Soundpipe* self, ZQ_value value) {
    // The buffers that follow the pipe are sized with its block length, so it has their bounds.
    if (value.kind == ZQ_KIND_INT && value.asInt() >= 0 && value.asInt() <= ZQ_Buffer::kMaxLength)
        self->blockLength = value.asInt();
    return ZQ_value::ofInt(self->blockLength);
}

ZQ_value ZQ_Soundpipe::m_be(ZQ_Soundpipe* self, ZQ_value value) {
    if (value.kind == ZQ_KIND_OBJECT) {
        auto* mark = static_cast<ZQ_Effect*>(value.asObject());
        // Only an effect of this pipe can mark a place in it.
        if (!mark || self->effects.contains(&mark->membership)) self->insertMark = mark;
    }
    return ZQ_value::ofObject(self->insertMark);
}

ZQ_value ZQ_Soundpipe::m_b(ZQ_Soundpipe* self, ZQ_value) {
    if (current) return ZQ_value::ofInt(0);
    current = self;
    return ZQ_value::ofInt(1);
}

ZQ_value ZQ_Soundpipe::m_e(ZQ_Soundpipe* self, ZQ_value) {
    if (current != self) return ZQ_value::ofInt(0);
    current = nullptr;
    return ZQ_value::ofInt(1);
}
