/*
 * Bridges the plain function pointers of the host's record to the virtual methods of the effect
 * that contains it. The constructor fills in the record and stores the effect's own address in it;
 * each callback reads that address back, checks its arguments and forwards the call. Audio and
 * parameter calls go straight to their methods, while the other requests pass through the virtual
 * dispatcher, where a derived class can answer first and leave the rest to the base. The close
 * request must come last, since it destroys effect and record together.
 */
#include "vst2/AudioEffect.h"

#include <algorithm>
#include <cstring>

#include "vst2/AEffEditor.h"
#include "vst2/FlushDenormals.h"

namespace {

AudioEffect* effectOf(AEffect* e) { return e ? static_cast<AudioEffect*>(e->object) : nullptr; }

intptr_t dispatchEffect(AEffect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    AudioEffect* effect = effectOf(e);
    if (!effect) return 0;
    if (opcode == effClose) {
        // Runs the virtual close while the derived object is still whole. The delete then frees
        // the record too, as it is a member of the effect, so e must not be read afterwards.
        effect->dispatcher(opcode, index, value, ptr, opt);
        delete effect;
        return 1;
    }
    return effect->dispatcher(opcode, index, value, ptr, opt);
}

void processReplacingEffect(AEffect* e, float** inputs, float** outputs, int32_t frames) {
    AudioEffect* effect = effectOf(e);
    // A null channel array is accepted only when the record declares no channels on that side.
    if (effect && frames > 0 && (inputs || e->numInputs == 0) && (outputs || e->numOutputs == 0)) {
        const FlushDenormals flushing;
        effect->processReplacing(inputs, outputs, frames);
    }
}

// The deprecated accumulating process: the replacing one into a scratch block of the stack, added to
// what the host's outputs hold.
void processAccumulatingEffect(AEffect* e, float** inputs, float** outputs, int32_t frames) {
    constexpr int32_t kPiece = 256, kMaxOutputs = 8;
    AudioEffect* effect = effectOf(e);
    if (!effect || frames <= 0 || !outputs || (!inputs && e->numInputs > 0)) return;
    // The pointer arrays and the scratch block have room for eight channels; with a count outside
    // 0 to 8 the host's outputs stay as they were.
    if (e->numOutputs < 0 || e->numOutputs > kMaxOutputs || e->numInputs < 0 || e->numInputs > kMaxOutputs)
        return;
    const FlushDenormals flushing;
    float scratch[kMaxOutputs][kPiece];
    float* pieceOutputs[kMaxOutputs];
    float* pieceInputs[kMaxOutputs];
    for (int32_t c = 0; c < kMaxOutputs; ++c) pieceOutputs[c] = scratch[c];
    for (int32_t start = 0; start < frames; start += kPiece) {
        // With 600 frames the pieces are 256, 256 and 88 long, starting at 0, 256 and 512.
        const int32_t n = std::min(kPiece, frames - start);
        // A missing input channel stays null in later pieces too, instead of becoming null plus an
        // offset.
        for (int32_t c = 0; c < e->numInputs; ++c) pieceInputs[c] = inputs[c] ? inputs[c] + start : nullptr;
        // The scratch block is not cleared, so the effect has to write all n frames of each
        // declared output, or leftover stack contents would be added to the mix.
        effect->processReplacing(pieceInputs, pieceOutputs, n);
        for (int32_t c = 0; c < e->numOutputs; ++c) {
            if (!outputs[c]) continue;
            for (int32_t i = 0; i < n; ++i) outputs[c][start + i] += scratch[c][i];
        }
    }
}

// Double precision is not offered (no flag says so); a host that calls it anyway gets silence.
void processDoubleEffect(AEffect* e, double** /*inputs*/, double** outputs, int32_t frames) {
    if (!e || !outputs || frames <= 0) return;
    for (int32_t c = 0; c < e->numOutputs; ++c)
        if (outputs[c]) std::fill(outputs[c], outputs[c] + frames, 0.0);
}

void setParameterEffect(AEffect* e, int32_t index, float value) {
    AudioEffect* effect = effectOf(e);
    if (effect && index >= 0 && index < e->numParams) effect->setParameter(index, value);
}

float getParameterEffect(AEffect* e, int32_t index) {
    AudioEffect* effect = effectOf(e);
    return effect && index >= 0 && index < e->numParams ? effect->getParameter(index) : 0.0f;
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback, int32_t numPrograms, int32_t numParams)
    : numPrograms(numPrograms), numParams(numParams) {
    // Fields not set below, such as the latency and the reserved areas, reach the host as zero.
    std::memset(&cEffect, 0, sizeof cEffect);
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEffect;
    cEffect.process = processAccumulatingEffect;
    cEffect.setParameter = setParameterEffect;
    cEffect.getParameter = getParameterEffect;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = effFlagsCanReplacing;
    cEffect.deprecatedIoRatio = 1.0f;
    // Stored as an AudioEffect pointer, the same type effectOf casts back to, so the round trip
    // through void* is exact for derived classes as well.
    cEffect.object = this;
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingEffect;
    cEffect.processDoubleReplacing = processDoubleEffect;
}

// The derived part is already destroyed here, so an editor's destructor must not call back into
// it.
AudioEffect::~AudioEffect() { delete editor; }

void AudioEffect::programsAreChunks(bool state) {
    if (state)
        cEffect.flags |= effFlagsProgramChunks;
    else
        cEffect.flags &= ~effFlagsProgramChunks;
}

void AudioEffect::setEditor(AEffEditor* newEditor) {
    // Setting the same editor again must not delete the object about to be kept. Passing null
    // removes the editor and clears its flag.
    if (newEditor != editor) delete editor;
    editor = newEditor;
    if (editor)
        cEffect.flags |= effFlagsHasEditor;
    else
        cEffect.flags &= ~effFlagsHasEditor;
}

int32_t AudioEffect::getChunk(void** data, bool) {
    *data = nullptr;
    return 0;
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    char* const text = static_cast<char*>(ptr);
    switch (opcode) {
        case effOpen: open(); return 0;
        case effClose: close(); return 0;
        case effSetProgram:
            // The range is checked at full width before narrowing, so a value of 4294967296 is
            // refused rather than cut down to program 0.
            if (value >= 0 && value < numPrograms) setProgram(static_cast<int32_t>(value));
            return 0;
        case effGetProgram: return getProgram();
        case effSetProgramName:
            if (text) setProgramName(text);
            return 0;
        case effGetProgramName:
            if (text) getProgramName(text);
            return 0;
        case effGetParamLabel:
            if (text && validParameter(index)) getParameterLabel(index, text);
            return 0;
        case effGetParamDisplay:
            if (text && validParameter(index)) getParameterDisplay(index, text);
            return 0;
        case effGetParamName:
            if (text && validParameter(index)) getParameterName(index, text);
            return 0;
        case effSetSampleRate: setSampleRate(opt); return 0;
        case effEditGetRect: return editor && ptr ? editor->getRect(static_cast<ERect**>(ptr)) : 0;
        case effEditOpen: return editor && ptr ? editor->open(ptr) : 0;
        case effEditClose:
            if (editor) editor->close();
            return 0;
        case effEditIdle:
            if (editor) editor->idle();
            return 0;
        case effGetChunk: {
            if (!ptr) return 0;
            // A negative size means no state block; the host is told 0 rather than a huge size.
            void** data = static_cast<void**>(ptr);
            const int32_t size = getChunk(data, index != 0);
            // The host gets a size only together with an address; otherwise both are cleared.
            if (size > 0 && *data) return size;
            *data = nullptr;
            return 0;
        }
        case effSetChunk:
            return ptr && value > 0 ? setChunk(ptr, static_cast<int32_t>(value), index != 0) : 0;
        case effCanBeAutomated: return validParameter(index);
        default: return 0;
    }
}
