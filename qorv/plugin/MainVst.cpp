#include "qorv/plugin/MainVst.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ZQ/Core/Interpreter.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Effect.h"
#include "ZQ/Sound/Soundpipe.h"
#include "ZQ/Wid/Knob.h"
#include "qorv/app/Product.h"
#include "qorv/plugin/MainVstEditor.h"
#include "qorv/plugin/SoundSide.h"

namespace {

constexpr std::size_t kParamText = kVstMaxParamStrLen;  // 8 bytes with the terminating zero

// Clears `size` bytes of `to`, then copies at most `size - 1` bytes of `from`.
void putText(char* to, std::size_t size, const char* from) {
    std::memset(to, 0, size);
    std::memcpy(to, from, std::min(std::strlen(from), size - 1));
}

// `value` as "%f" writes it in the C locale (six decimals), whatever locale the host has set.
void putFloat(char* to, std::size_t size, double value) {
    const auto [end, error] = std::to_chars(to, to + size - 1, value, std::chars_format::fixed, 6);
    *(error == std::errc() ? end : to) = 0;
}

}  // namespace

ZQ_Main_Vst::ZQ_Main_Vst(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kPrograms, kParameters) {
    // The host is not asked to size the editor here: the size exists only once init has run, and a
    // host learns it from the editor's rectangle.
    application.init();
    if (application.chunked()) programsAreChunks(true);
    setNumInputs(application.inputs);
    setNumOutputs(kOutputs);
    setUniqueID(kUniqueId);
    setEditor(new ZQ_Main_Vst_Editor(this));
}

ZQ_Main_Vst::~ZQ_Main_Vst() {
    // A host may delete the effect with its editor still open: the window's thread stops before the
    // widgets it paints are deleted.
    if (auto* e = static_cast<ZQ_Main_Vst_Editor*>(editor); e && e->isOpen()) e->close();
    application.exit();
}

void ZQ_Main_Vst::open() {
    if (auto* pipe = static_cast<ZQ_Soundpipe*>(application.objects[ZQ_Application::kPipe])) pipe->reset();
}

void ZQ_Main_Vst::setSampleRate(float rate) {
    // Any other rate keeps the filter at the rate it has.
    qorv::plugin::takeSampleRate(application, rate);
}

void ZQ_Main_Vst::processReplacing(float** inputs, float** outputs, int32_t frames) {
    qorv::plugin::runBlock(application, inputs[0], outputs[0], outputs[1], frames);
}

ZQ_Application::Param* ZQ_Main_Vst::param(int32_t index) const {
    return index >= 0 && index < kParameters ? application.params[index] : nullptr;
}

void ZQ_Main_Vst::setParameter(int32_t index, float value) {
    ZQ_Application::Param* p = param(index);
    // Hosts mean 0..1; a value outside is taken at the nearer end, and one that is no number at all
    // changes nothing rather than reaching the filter and the texts.
    if (!p || std::isnan(value)) return;
    value = std::clamp(value, 0.0f, 1.0f);
    auto* knob = dynamic_cast<ZQ_Wid_Knob*>(p->widget);
    switch (p->kind) {
        case ZQ_KIND_INT:
            p->payload =
                ZQ_value::ofInt(static_cast<int32_t>(value * (double(p->maximum) - p->minimum + 0.999999999) +
                                                     p->minimum))
                    .payload;
            break;
        case ZQ_KIND_FLOAT:
            if (knob) p->payload = ZQ_value::ofFloat(knob->min + value * (knob->max - knob->min)).payload;
            break;
        case ZQ_Application::kKindSwitch: p->payload = ZQ_value::ofInt(value > 0.5f ? 1 : 0).payload; break;
        default: break;
    }
    p->changed(application.datumFor(*p));
}

float ZQ_Main_Vst::getParameter(int32_t index) {
    const ZQ_Application::Param* p = param(index);
    if (!p) return 0.0f;
    const auto* knob = dynamic_cast<const ZQ_Wid_Knob*>(p->widget);
    switch (p->kind) {
        case ZQ_KIND_INT:
            return static_cast<float>((p->asInt() - p->minimum + 0.5) /
                                      (double(p->maximum) - p->minimum + 1.0));
        case ZQ_KIND_FLOAT: return knob ? (p->asFloat() - knob->min) / (knob->max - knob->min) : 0.0f;
        case ZQ_Application::kKindSwitch: return p->asInt() != 0 ? 1.0f : 0.0f;
        default: return 0.0f;
    }
}

void ZQ_Main_Vst::getParameterName(int32_t index, char* text) {
    std::memset(text, 0, kParamText);
    ZQ_Application::Param* p = param(index);
    if (!p) return;
    char name[32] = {};
    p->name(name);
    putText(text, kParamText, name);
}

void ZQ_Main_Vst::getParameterLabel(int32_t index, char* text) {
    std::memset(text, 0, kParamText);
    const ZQ_Application::Param* p = param(index);
    if (!p) return;
    const char* on = p->labelText;
    const char* off = p->labelText + ZQ_Application::Param::kOffText;
    if (p->kind == ZQ_Application::kKindSwitch) {
        char both[2 * ZQ_Application::Param::kOffText + 2];
        std::snprintf(both, sizeof both, "%s/%s", on, off);
        putText(text, kParamText, both);
    } else if (p->kind == ZQ_KIND_INT || p->kind == ZQ_KIND_FLOAT) {
        putText(text, kParamText, on);
    }
}

void ZQ_Main_Vst::getParameterDisplay(int32_t index, char* text) {
    std::memset(text, 0, kParamText);
    const ZQ_Application::Param* p = param(index);
    if (!p) return;
    const char* label = p->labelText;
    const char* space = *label ? " " : "";
    char shown[64] = {};  // the whole text; the host sees its first 7 characters
    switch (p->kind) {
        case ZQ_KIND_INT: std::snprintf(shown, sizeof shown, "%d%s%s", p->asInt(), space, label); break;
        case ZQ_KIND_FLOAT: {
            char number[32];
            putFloat(number, sizeof number, p->asFloat());
            std::snprintf(shown, sizeof shown, "%.31s%s%.19s", number, space, label);
            break;
        }
        case ZQ_Application::kKindSwitch:
            std::snprintf(shown, sizeof shown, "%s",
                          p->asInt() ? label : label + ZQ_Application::Param::kOffText);
            break;
        default: break;
    }
    putText(text, kParamText, shown);
}

void ZQ_Main_Vst::getProgramName(char* text) { putText(text, kVstMaxProgNameLen, "Default program"); }

bool ZQ_Main_Vst::getProgramNameIndexed(int32_t, int32_t, char* text) {
    putText(text, kVstMaxProgNameLen, "Default program");
    return true;
}

int32_t ZQ_Main_Vst::getChunk(void** data, bool) {
    const ZQ_value chunk = application.getChunk();
    *data = chunk.asObject();
    return chunk.length;
}

int32_t ZQ_Main_Vst::setChunk(void* data, int32_t size, bool) {
    application.setChunk(ZQ_value(reinterpret_cast<std::uintptr_t>(data), ZQ_KIND_EMPTY, size));
    return size;
}

bool ZQ_Main_Vst::getEffectName(char* text) {
    putText(text, kVstMaxEffectNameLen, ZQ_Application::kEffectName);
    return true;
}

bool ZQ_Main_Vst::getVendorString(char* text) {
    putText(text, kVstMaxVendorStrLen, qorv::kMakerAddress);
    return true;
}

bool ZQ_Main_Vst::getProductString(char* text) {
    putText(text, kVstMaxProductStrLen, qorv::productString());
    return true;
}
