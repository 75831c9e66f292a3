#include "host/Plugin.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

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

// Points standard output at /dev/null for the call; if that cannot be arranged the lines go out.
void closeDiscardingOutput(AEffect* effect) {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    const bool redirected = saved >= 0 && null >= 0 && dup2(null, STDOUT_FILENO) >= 0;
    sendClose(effect);
    if (redirected) {
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
    }
    if (null >= 0) close(null);
    if (saved >= 0) close(saved);
}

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
    if (closeOutput_ == CloseOutput::Discard)
        closeDiscardingOutput(effect_);
    else
        sendClose(effect_);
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
