// One instance of the LV2 plug-in: the product's application without its editor, played through the
// same pipe in the same way as the VST 2.x effect. Control ports are read at the start of each run, so
// a change the host makes between two runs takes effect with the second (a switch fades over that
// run). The values of the first run after activation are where the instance starts: they apply from
// its first sample, as the stand-alone program's renderer prepares the effect.
#pragma once

#include <cstdint>

#include "qorv/app/Application.h"
#include "qorv/lv2/Ports.h"

namespace qorv::lv2 {

class Lv2Effect {
public:
    // An instance clocked at `rate`, or null for a rate the effects do not take or without memory.
    static Lv2Effect* make(double rate);
    // Deletes what the application made.
    static void destroy(Lv2Effect* effect);

    void connect(uint32_t port, void* data);
    // The pipe starts from silence, as after instantiation.
    void activate();
    // Reads the controls that changed, then plays `frames` of the input into both outputs.
    void run(uint32_t frames);

    // The cutoff port's default in Hz: the cutoff of the knob's start position.
    static float defaultCutoff();

private:
    Lv2Effect();
    ~Lv2Effect();
    Lv2Effect(const Lv2Effect&) = delete;
    Lv2Effect& operator=(const Lv2Effect&) = delete;

    // Each answers whether the application changed.
    bool applyState(float value);
    bool applyCutoff(float hertz);

    ZQ_Application application_;
    const float* input_ = nullptr;
    float* left_ = nullptr;
    float* right_ = nullptr;
    const float* state_ = nullptr;
    const float* cutoff_ = nullptr;
    // The cutoff in Hz last applied; the knob stays where it is while the port keeps this value.
    float appliedCutoff_;
    // Until the first run after activation, whose controls are where the instance starts.
    bool starting_ = true;
};

}  // namespace qorv::lv2
