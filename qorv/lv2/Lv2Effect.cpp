#include "qorv/lv2/Lv2Effect.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <new>

#include "ZQ/Sound/Soundpipe.h"
#include "qorv/app/CutoffLaw.h"
#include "qorv/plugin/SoundSide.h"

namespace qorv::lv2 {

namespace {
// Effects are built by commands through the one pipe being built, so two hosts' threads never build,
// or delete, at the same time.
std::mutex building;
}  // namespace

Lv2Effect::Lv2Effect() : appliedCutoff_(defaultCutoff()) {
    application_.withEditor = false;
    application_.init();
}

Lv2Effect::~Lv2Effect() { application_.exit(); }

float Lv2Effect::defaultCutoff() { return knobCutoff(kDefaultKnob); }

Lv2Effect* Lv2Effect::make(double rate) {
    std::lock_guard hold(building);
    Lv2Effect* effect = nullptr;
    try {
        effect = new (std::nothrow) Lv2Effect;
    } catch (...) {
        return nullptr;
    }
    if (effect && (!effect->application_.objects[ZQ_Application::kPipe] ||
                   !plugin::takeSampleRate(effect->application_, rate))) {
        delete effect;
        effect = nullptr;
    }
    return effect;
}

void Lv2Effect::destroy(Lv2Effect* effect) {
    std::lock_guard hold(building);
    delete effect;
}

void Lv2Effect::connect(uint32_t port, void* data) {
    switch (port) {
        case kIn: input_ = static_cast<const float*>(data); break;
        case kOut1: left_ = static_cast<float*>(data); break;
        case kOut2: right_ = static_cast<float*>(data); break;
        case kState: state_ = static_cast<const float*>(data); break;
        case kCutoff: cutoff_ = static_cast<const float*>(data); break;
        default: break;
    }
}

void Lv2Effect::activate() {
    if (auto* pipe = static_cast<ZQ_Soundpipe*>(application_.objects[ZQ_Application::kPipe])) pipe->reset();
    starting_ = true;
}

void Lv2Effect::run(uint32_t frames) {
    const bool switched = state_ && applyState(*state_);
    const bool moved = cutoff_ && applyCutoff(*cutoff_);
    if (starting_ && (switched || moved)) {
        // A change is played out over the pipe's next block: here a sample of silence, thrown away, so
        // that the host's first block is filtered (or not) from its first sample.
        const float silence[1] = {0.0f};
        float ignored[1];
        plugin::runBlock(application_, silence, ignored, nullptr, 1);
    }
    starting_ = false;
    // No host buffer holds more than this.
    const auto n = static_cast<int32_t>(std::min<uint32_t>(frames, std::numeric_limits<int32_t>::max()));
    plugin::runBlock(application_, input_, left_, right_, n);
}

bool Lv2Effect::applyState(float value) {
    // A toggle: above one half is on. Not a number changes nothing, as in the VST 2.x effect.
    if (std::isnan(value)) return false;
    const int32_t on = value > 0.5f ? 1 : 0;
    ZQ_Application::Param& state = application_.stateParam;
    if (state.asInt() == on) return false;
    state.payload = ZQ_value::ofInt(on).payload;
    state.changed(application_.datumFor(state));
    return true;
}

bool Lv2Effect::applyCutoff(float hertz) {
    if (std::isnan(hertz) || hertz == appliedCutoff_) return false;
    appliedCutoff_ = hertz;
    // The knob goes to the position whose cutoff comes closest, as the program's --cutoff does.
    const float units = knobPositionFor(std::clamp(hertz, kCutoffMinimum, kCutoffMaximum));
    ZQ_Application::Param& frequency = application_.frequencyParam;
    if (frequency.asFloat() == units) return false;
    frequency.payload = ZQ_value::ofFloat(units).payload;
    frequency.changed(application_.datumFor(frequency));
    return true;
}

}  // namespace qorv::lv2
