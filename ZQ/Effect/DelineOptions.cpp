// The delay line's options: the tree of groups and taps is built, selected and set through them.
#include <cmath>

#include "ZQ/Effect/Deline.h"
#include "ZQ/Effect/FirstOrderFilter.h"
#include "ZQ/Effect/Fixed.h"

const ZQ_Option ZQ_Effect_Deline::options[] = {
    ZQ_creator_row(&ZQ_Effect_Deline::create),
    ZQ_option_row<&ZQ_Effect_Deline::m_i>("i", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Deline::m_g>("g"),
    ZQ_option_row<&ZQ_Effect_Deline::m_go>("go", ZQ_Buffer::options),
    ZQ_option_row<&ZQ_Effect_Deline::m_ga>("ga"),
    ZQ_option_row<&ZQ_Effect_Deline::m_gf>("gf"),
    ZQ_option_row<&ZQ_Effect_Deline::m_gc>("gc"),
    ZQ_option_row<&ZQ_Effect_Deline::m_d>("d"),
    ZQ_option_row<&ZQ_Effect_Deline::m_dt>("dt"),
    ZQ_option_row<&ZQ_Effect_Deline::m_da>("da"),
    ZQ_option_row<&ZQ_Effect_Deline::m_delete>("delete"),
    ZQ_parent_row(ZQ_Effect::options),
};

namespace {

constexpr char kNoGroup[] = "no group is current; make one with -g first";
constexpr char kNoDelay[] = "no delay is current; make one with -d first";
constexpr char kNotAGroup[] = "not a group of this delay line; give a handle that -g answered, or no value";
constexpr char kNotADelay[] = "not a delay of the current group; give a handle that -d answered, or no value";
constexpr char kPlanFull[] = "the plan is full: its 16384 entries take 4 per group and 2 per delay";
constexpr char kNoMemory[] = "no memory for it";

// value x scale truncated toward zero, computed in the value's own type (an int exactly, a float in
// float), clamped to the 32-bit range; false for a value that is no number.
bool scaledFactor(const ZQ_value& value, int32_t scale, int32_t& out) {
    if (value.kind == ZQ_KIND_INT) {
        out = ZQ_saturate(static_cast<int64_t>(value.asInt()) * scale);
        return true;
    }
    if (value.kind != ZQ_KIND_FLOAT) return false;
    const float product = std::trunc(value.asFloat() * static_cast<float>(scale));
    if (std::isnan(product)) return false;
    out = ZQ_truncate_saturated(product);
    return true;
}

ZQ_Effect_Deline::Group* currentGroupOf(ZQ_Effect_Deline* self) {
    if (!self->currentGroup) ZQ_refuse_option(ZQ_ERROR_COMMAND_NOT_PARAM, kNoGroup);
    return self->currentGroup;
}

ZQ_Effect_Deline::Delay* currentDelayOf(ZQ_Effect_Deline* self) {
    ZQ_Effect_Deline::Group* group = currentGroupOf(self);
    if (!group) return nullptr;
    if (!group->currentDelay) ZQ_refuse_option(ZQ_ERROR_COMMAND_NOT_PARAM, kNoDelay);
    return group->currentDelay;
}

// Sets a factor of the current group or tap from an int or a float; other kinds leave it.
ZQ_value setFactor(ZQ_Effect_Deline* self, std::atomic<int32_t>& factor, const ZQ_value& value,
                   int32_t scale) {
    int32_t scaled;
    if (scaledFactor(value, scale, scaled)) {
        factor.store(scaled, std::memory_order_relaxed);
        self->ready = false;
    }
    return ZQ_value::ofInt(factor.load(std::memory_order_relaxed));
}

}  // namespace

ZQ_value ZQ_Effect_Deline::m_i(ZQ_Effect_Deline* self, ZQ_value value) {
    if (value.given()) self->ready = false;
    return ZQ_buffer_option(self->input, value);
}

// With a handle, selects that group; without a value, makes a new one. Either way it answers the
// current group, so that a script can keep the new one and select it again.
ZQ_value ZQ_Effect_Deline::m_g(ZQ_Effect_Deline* self, ZQ_value value) {
    if (value.given()) {
        Group* group = value.kind == ZQ_KIND_OBJECT ? self->groupAt(value.asObject()) : nullptr;
        if (group)
            self->currentGroup = group;
        else
            ZQ_refuse_option(ZQ_ERROR_COMMAND_NOT_FOUND, kNotAGroup);
    } else if (self->planLength > self->planCapacity - kEntriesPerGroup) {
        ZQ_refuse_option(ZQ_ERROR_MEMORY_CANNOT_ALLOCATE, kPlanFull);
    } else if (!self->addGroup()) {
        ZQ_refuse_option(ZQ_ERROR_MEMORY_CANNOT_ALLOCATE, kNoMemory);
    }
    return ZQ_value::ofObject(self->currentGroup);
}

ZQ_value ZQ_Effect_Deline::m_go(ZQ_Effect_Deline* self, ZQ_value value) {
    Group* group = currentGroupOf(self);
    if (!group) return ZQ_EMPTY;
    if (value.given()) self->ready = false;
    return ZQ_buffer_option(group->output, value);
}

ZQ_value ZQ_Effect_Deline::m_ga(ZQ_Effect_Deline* self, ZQ_value value) {
    Group* group = currentGroupOf(self);
    return group ? setFactor(self, group->gain, value, Group::kUnity) : ZQ_EMPTY;
}

ZQ_value ZQ_Effect_Deline::m_gf(ZQ_Effect_Deline* self, ZQ_value value) {
    Group* group = currentGroupOf(self);
    return group ? setFactor(self, group->feedback, value, Group::kUnity) : ZQ_EMPTY;
}

ZQ_value ZQ_Effect_Deline::m_gc(ZQ_Effect_Deline* self, ZQ_value) {
    if (Group* group = currentGroupOf(self)) self->clearDelays(group);
    return ZQ_EMPTY;
}

// With a handle, selects that tap of the current group; without a value, makes a new one there.
ZQ_value ZQ_Effect_Deline::m_d(ZQ_Effect_Deline* self, ZQ_value value) {
    Group* group = currentGroupOf(self);
    if (!group) return ZQ_EMPTY;
    if (value.given()) {
        Delay* delay = value.kind == ZQ_KIND_OBJECT ? group->delayAt(value.asObject()) : nullptr;
        if (delay)
            group->currentDelay = delay;
        else
            ZQ_refuse_option(ZQ_ERROR_COMMAND_NOT_FOUND, kNotADelay);
    } else if (self->planLength > self->planCapacity - kEntriesPerDelay) {
        ZQ_refuse_option(ZQ_ERROR_MEMORY_CANNOT_ALLOCATE, kPlanFull);
    } else if (!self->addDelay(group)) {
        ZQ_refuse_option(ZQ_ERROR_MEMORY_CANNOT_ALLOCATE, kNoMemory);
    }
    return ZQ_value::ofObject(group->currentDelay);
}

// An int counts samples, a float seconds; a float that is no finite number leaves the time.
ZQ_value ZQ_Effect_Deline::m_dt(ZQ_Effect_Deline* self, ZQ_value value) {
    Delay* delay = currentDelayOf(self);
    if (!delay) return ZQ_EMPTY;
    const bool finite = value.kind == ZQ_KIND_FLOAT && std::isfinite(value.asFloat());
    if (value.kind == ZQ_KIND_INT || finite) {
        delay->time.store(value.kind == ZQ_KIND_INT ? static_cast<float>(value.asInt()) : value.asFloat(),
                          std::memory_order_relaxed);
        delay->inSamples.store(value.kind == ZQ_KIND_INT, std::memory_order_relaxed);
        self->ready = false;
    }
    return ZQ_value::ofFloat(delay->time.load(std::memory_order_relaxed));
}

// Without a value the tap falls silent.
ZQ_value ZQ_Effect_Deline::m_da(ZQ_Effect_Deline* self, ZQ_value value) {
    Delay* delay = currentDelayOf(self);
    if (!delay) return ZQ_EMPTY;
    if (!value.given()) {
        delay->amplitude.store(0, std::memory_order_relaxed);
        self->ready = false;
    }
    return setFactor(self, delay->amplitude, value, INT32_MAX);
}

ZQ_value ZQ_Effect_Deline::m_delete(ZQ_Effect_Deline* self, ZQ_value) {
    delete self;
    return ZQ_EMPTY;
}
