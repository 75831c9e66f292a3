/*
 * Gives effects their place in a pipe and the options they share. Construction links an effect
 * into the pipe being built, whose `process` walks that list in order; destruction unlinks it.
 * Apart from delete, a handler given an unfit value changes nothing and just answers the current
 * state. The switch is only stored here and takes effect in a later block.
 */
#include "ZQ/Sound/Effect.h"

#include "ZQ/Core/Lex.h"
#include "ZQ/Sound/Soundpipe.h"

// Indexed by ZQ_output_mode, so the order must match the enum: "stn" at 3 is ZQ_MODE_STN.
const char* const ZQ_Effect::modeWords[ZQ_MODE_COUNT] = {"set", "add", "sub", "stn", "adn", "sbn"};

const ZQ_Option ZQ_Effect::options[] = {
    ZQ_no_creator_row(),
    ZQ_option_row<&ZQ_Effect::m_before>("before", ZQ_Effect::options),
    ZQ_option_row<&ZQ_Effect::m_mode>("mode"),
    ZQ_option_row<&ZQ_Effect::m_clock>("clock"),
    ZQ_option_row<&ZQ_Effect::m_on>("on"),
    ZQ_option_row<&ZQ_Effect::m_delete>("delete"),
    ZQ_parent_row(ZQ_Object::options),
};

ZQ_Effect::ZQ_Effect() {
    ZQ_Soundpipe* building = ZQ_Soundpipe::current;
    if (!building) return;
    pipe = building;
    // Effects made in front of one mark keep their creation order: A, then B, before M gives A, B,
    // M.
    building->effects.insert(&membership, building->insertMark ? &building->insertMark->membership : nullptr);
}

ZQ_Effect::~ZQ_Effect() {
    if (membership.chain) membership.chain->remove(&membership);
}

ZQ_value ZQ_Effect::m_before(ZQ_Effect* self, ZQ_value value) {
    ZQ_Soundpipe* building = ZQ_Soundpipe::current;
    if (value.kind == ZQ_KIND_OBJECT && building) {
        auto* target = static_cast<ZQ_Effect*>(value.asObject());
        // An effect that belongs to another pipe stays there.
        const bool movable = !self->pipe || self->pipe == building;
        if (target && target != self && movable && building->effects.contains(&target->membership)) {
            building->effects.remove(&self->membership);
            building->effects.insert(&self->membership, &target->membership);
            self->pipe = building;
        }
    }
    ZQ_Chain* chain = self->membership.chain;
    // Behind the last effect comes the chain's own tail item, which stands for no effect, so the
    // answer is null.
    const bool last = !chain || self->membership.next == &chain->tail;
    return ZQ_value::ofObject(last ? nullptr : self->membership.next->owner);
}

ZQ_value ZQ_Effect::m_mode(ZQ_Effect* self, ZQ_value value) {
    if (value.kind == ZQ_KIND_TEXT) {
        for (int32_t m = 0; m < ZQ_MODE_COUNT; ++m)
            if (ZQ_word_equal(modeWords[m], value.asText())) self->mode = m;
    }
    return ZQ_value::ofText(modeWords[self->mode]);
}

ZQ_value ZQ_Effect::m_clock(ZQ_Effect* self, ZQ_value value) {
    int32_t clock;
    // A rate that is no number, or none that a filter can run at, leaves the rate as it was.
    if (value.truncatedInt(clock) && clock >= 1 && clock <= kMaxClock) {
        const int32_t previous = self->clock;
        self->clock = clock;
        // Runs with the new rate already in `clock`. It is not called again after a refusal, so an
        // override that refuses must leave its own state fit for the old rate.
        self->clockChanged();
        // An effect that cannot serve at the new rate refuses it and keeps what it had, the rate too.
        ZQ_result code;
        const char* reason;
        if (ZQ_take_option_refusal(code, reason)) {
            self->clock = previous;
            ZQ_refuse_option(code, reason);
        }
    }
    return ZQ_value::ofInt(self->clock);
}

ZQ_value ZQ_Effect::m_on(ZQ_Effect* self, ZQ_value value) {
    // Going from 1 to 0 gives one block with direction -1, then a reset; later blocks skip the
    // effect.
    if (value.kind == ZQ_KIND_INT) self->on = value.asInt() != 0;
    return ZQ_value::ofInt(self->on ? 1 : 0);
}

ZQ_value ZQ_Effect::m_delete(ZQ_Effect* self, ZQ_value) {
    delete self;
    return ZQ_EMPTY;
}
