#include "host/Plugin.h"

#include "host/DiscardedOutput.h"
#include "host/HostCallback.h"
#include "qorv/plugin/Entry.h"

namespace qorv::host {

namespace {

// A record we can drive: one input, two outputs and the calls we make.
bool usable(const AEffect* effect) {
    return effect->dispatcher && effect->setParameter && effect->getParameter && effect->processReplacing &&
           effect->numInputs >= 1 && effect->numOutputs >= 2;
}

void sendClose(AEffect* effect) { effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f); }

}  // namespace

Plugin::Plugin(CloseOutput closeOutput) : closeOutput_(closeOutput) {
    AEffect* effect = VSTPluginMain(&hostCallback);
    // Without the magic the record is not one to call into at all.
    if (!effect || effect->magic != kEffectMagic) return;
    if (usable(effect))
        effect_ = effect;
    else if (effect->dispatcher)
        sendClose(effect);  // a real effect that lacks what we need: let it go rather than keep it
}

Plugin::~Plugin() {
    if (!effect_) return;
    if (closeOutput_ == CloseOutput::Discard) {
        DiscardedOutput discarded;
        sendClose(effect_);
    } else {
        sendClose(effect_);
    }
}

void Plugin::setSampleRate(float rate) {
    effect_->dispatcher(effect_, effSetSampleRate, 0, 0, nullptr, rate);
}

void Plugin::setParameter(int32_t index, float value) { effect_->setParameter(effect_, index, value); }

float Plugin::parameter(int32_t index) const { return effect_->getParameter(effect_, index); }

void Plugin::process(float* input, float* left, float* right, int32_t frames) {
    float* inputs[] = {input};
    float* outputs[] = {left, right};
    effect_->processReplacing(effect_, inputs, outputs, frames);
}

}  // namespace qorv::host
