// The application's parameters: their texts for the host and their change reactions.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ZQ/Core/Interpreter.h"
#include "ZQ/Wid/Knob.h"
#include "ZQ/Wid/Strip.h"
#include "ZQ/Wid/Wid.h"
#include "ZQ/Win/Win.h"
#include "qorv/app/Application.h"
#include "qorv/app/CutoffLaw.h"
#include "qorv/app/EditorLayout.h"

namespace {

// Writable and alive as long as the program, as the interpreter needs its commands.
char cStateButton[] = "ZQ_Wid_Butt %o -val %i";
char cStateEnabled[] = "ZQ_Wid %o -enabled %i";
char cStateFilter[] = "ZQ_Effect %o -on %i";
char cFrequencyFilter[] = "%o -f %f";
char cFrequencyKnob[] = "ZQ_Wid_Knob %o -val %f";
char cFrequencyText[] = "ZQ_Wid_Text %o -text %s";
char cSavePressed[] = "ZQ_Wid_Butt %o -val %i";
char cSaveReleased[] = "ZQ_Wid_Butt %o -val %i";
char cLoadPressed[] = "ZQ_Wid_Butt %o -val %i";
char cLoadReleased[] = "ZQ_Wid_Butt %o -val %i";

const void* object(const void* p) { return p; }

// Copies at most `size - 1` bytes of `from` and a terminating zero.
void copyText(char* to, std::size_t size, const char* from) {
    std::size_t n = std::strlen(from);
    if (n >= size) n = size - 1;
    std::memcpy(to, from, n);
    to[n] = 0;
}

// Writes `value` with `decimals` decimals as "%.Nf" does in the C locale, then `suffix`.
void formatFixed(char* text, std::size_t size, float value, int decimals, const char* suffix) {
    char digits[64];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, static_cast<double>(value),
                                            std::chars_format::fixed, decimals);
    if (error != std::errc())
        copyText(digits, sizeof digits, "inf");
    else
        *end = 0;
    std::snprintf(text, size, "%s%s", digits, suffix);
}

// The press, the preset work and the release shared by the Save and Load reactions.
void presetReaction(ZQ_Application* app, int slot, char* pressed, char* released,
                    void (ZQ_Application::*work)()) {
    ZQ_Wid* button = app->widget(slot);
    if (button) ZQ_command(pressed, object(button), 1);
    (app->*work)();
    if (button) ZQ_command(released, object(button), 0);
    if (app->window) {
        app->window->hovered.store(nullptr);
        app->window->captured = nullptr;
    }
}

}  // namespace

ZQ_Application::Param::Param() : ZQ_value(0, ZQ_KIND_EMPTY, -1) { setLabel("Yes", "No"); }

void ZQ_Application::Param::changed(void* datum) { apply(datum); }

void ZQ_Application::Param::name(char* text) { std::snprintf(text, 32, "%s", nameText); }

void ZQ_Application::Param::display(char* text) {
    switch (kind) {
        case ZQ_KIND_INT: std::snprintf(text, 32, "%i", asInt()); break;
        case ZQ_KIND_FLOAT: formatFixed(text, 32, asFloat(), 6, ""); break;
        case kKindSwitch: copyText(text, 32, asInt() ? "On" : "Off"); break;
        default: text[0] = 0; break;
    }
}

void ZQ_Application::Param::label(char* text) { std::snprintf(text, 32, "%s", labelText); }

void ZQ_Application::Param::apply(void*) {}

void ZQ_Application::Param::setName(const char* text) { copyText(nameText, sizeof nameText, text); }

void ZQ_Application::Param::setLabel(const char* on, const char* off) {
    std::memset(labelText, 0, sizeof labelText);
    copyText(labelText, kOffText, on);
    copyText(labelText + kOffText, sizeof labelText - kOffText, off);
}

void ZQ_Application::StateParam::apply(void* datum) {
    auto* app = static_cast<ZQ_Application*>(datum);
    // A button reports its state as an int; the host keeps seeing a switch.
    kind = kKindSwitch;
    const int32_t on = asInt();
    if (ZQ_Wid* button = app->widget(kSlotOnOff)) ZQ_command(cStateButton, object(button), on);
    for (int slot : {kSlotCutoff, kSlotKnob, kSlotValue})
        if (ZQ_Wid* w = app->widget(slot)) ZQ_command(cStateEnabled, object(w), on);
    if (ZQ_Object* filter = app->objects[kHipass]) ZQ_command(cStateFilter, object(filter), on);
    app->parameterApplied(*this, on ? 1.0f : 0.0f);
}

void* ZQ_Application::datumFor(const Param& param) {
    // Knobs and buttons are the strips; each hands its notification the datum it was given.
    if (auto* control = dynamic_cast<ZQ_Wid_Strip*>(param.widget); control && control->dat)
        return control->dat;
    return this;
}

float ZQ_Application::cutoffOf(float position, float minimum, float maximum) {
    return qorv::cutoffOf(position, minimum, maximum);
}

float ZQ_Application::positionFor(float cutoff, float minimum, float maximum) {
    return qorv::positionFor(cutoff, minimum, maximum);
}

void ZQ_Application::FrequencyParam::apply(void* datum) {
    auto* app = static_cast<ZQ_Application*>(datum);
    auto* knob = static_cast<ZQ_Wid_Knob*>(app->widget(kSlotKnob));
    const float minimum = knob ? knob->min : qorv::layout::kKnobMin;
    const float maximum = knob ? knob->max : qorv::layout::kKnobMax;
    const float position = asFloat();
    const float f = cutoffOf(position, minimum, maximum);

    if (ZQ_Object* filter = app->objects[kHipass]) ZQ_command(cFrequencyFilter, object(filter), double(f));
    if (knob) ZQ_command(cFrequencyKnob, object(knob), double(position));
    // Formatted on the stack first: the host's thread and the window's thread may both be here.
    char shown[sizeof app->frequencyText];
    formatFixed(shown, sizeof shown, f, 0, " Hz");
    std::memcpy(app->frequencyText, shown, sizeof shown);
    if (ZQ_Wid* text = app->widget(kSlotValue)) {
        ZQ_command(cFrequencyText, object(text), shown);
        text->update();
        text->redraw();
    }
    app->parameterApplied(*this, position);
}

void ZQ_Application::parameterApplied(const Param&, float) {}

void ZQ_Application::SaveParam::changed(void* datum) {
    presetReaction(static_cast<ZQ_Application*>(datum), kSlotSave, cSavePressed, cSaveReleased,
                   &ZQ_Application::savePreset);
}

void ZQ_Application::LoadParam::changed(void* datum) {
    presetReaction(static_cast<ZQ_Application*>(datum), kSlotLoad, cLoadPressed, cLoadReleased,
                   &ZQ_Application::loadPreset);
}
