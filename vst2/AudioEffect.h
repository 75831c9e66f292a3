// The plug-in side of the interface: an effect owns the record the host sees and turns each of the
// host's requests into a virtual operation. Answers are 0 unless an operation says otherwise; a request
// with a parameter index out of range or a null pointer where a buffer belongs is answered 0 without a
// call.
#pragma once

#include "vst2/Abi.h"

class AEffEditor;

class AudioEffect {
public:
    // The host's callback is not kept: after the entry's version request the effect asks its host
    // for nothing.
    AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;
    // Deletes the editor.
    virtual ~AudioEffect();

    AEffect* getAeffect() { return &cEffect; }

    // Set-up, called by the derived effect while it is constructed.
    void setNumInputs(int32_t inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(int32_t outputs) { cEffect.numOutputs = outputs; }
    void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    void programsAreChunks(bool state = true);
    // Takes ownership of `editor` (replacing and deleting any earlier one) and announces it.
    void setEditor(AEffEditor* editor);

    // The host's requests.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    virtual void open() {}
    virtual void close() {}
    virtual void setSampleRate(float) {}
    virtual void processReplacing(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void setParameter(int32_t, float) {}
    virtual float getParameter(int32_t) { return 0.0f; }
    virtual int32_t getProgram() { return 0; }
    virtual void setProgram(int32_t) {}
    virtual void setProgramName(char*) {}
    virtual void getProgramName(char* name) { *name = 0; }
    virtual void getParameterLabel(int32_t, char* label) { *label = 0; }
    virtual void getParameterDisplay(int32_t, char* text) { *text = 0; }
    virtual void getParameterName(int32_t, char* text) { *text = 0; }
    // The state as one block: its address through `data`, its size as the answer.
    virtual int32_t getChunk(void** data, bool isPreset = false);
    virtual int32_t setChunk(void*, int32_t, bool = false) { return 0; }

protected:
    AEffEditor* editor = nullptr;
    int32_t numPrograms, numParams;
    AEffect cEffect;

    bool validParameter(int32_t index) const { return index >= 0 && index < numParams; }
};
