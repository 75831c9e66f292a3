// The plug-in side of the interface: an effect owns the record the host sees and turns each of the
// host's requests into a virtual operation. Answers are 0 unless an operation says otherwise; a request
// with an index out of range or a null pointer where a buffer belongs is answered 0 without a call.
#pragma once

#include "vst2/Abi.h"

class AEffEditor;

class AudioEffect {
public:
    AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;
    // Deletes the editor.
    virtual ~AudioEffect();

    AEffect* getAeffect() { return &cEffect; }
    audioMasterCallback getAudioMaster() const { return audioMaster; }

    // Set-up, called by the derived effect while it is constructed.
    void setNumInputs(int32_t inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(int32_t outputs) { cEffect.numOutputs = outputs; }
    void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    void setInitialDelay(int32_t delay) { cEffect.initialDelay = delay; }
    void programsAreChunks(bool state = true);
    // Takes ownership of `editor` (replacing and deleting any earlier one) and announces it.
    void setEditor(AEffEditor* editor);
    AEffEditor* getEditor() const { return editor; }

    // The host's requests.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(int32_t size) { blockSize = size; }
    virtual void processReplacing(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void setParameter(int32_t, float) {}
    virtual float getParameter(int32_t) { return 0.0f; }
    virtual int32_t getProgram() { return curProgram; }
    virtual void setProgram(int32_t program) { curProgram = program; }
    virtual void setProgramName(char*) {}
    virtual void getProgramName(char* name) { *name = 0; }
    virtual void getParameterLabel(int32_t, char* label) { *label = 0; }
    virtual void getParameterDisplay(int32_t, char* text) { *text = 0; }
    virtual void getParameterName(int32_t, char* text) { *text = 0; }
    // The state as one block: its address through `data`, its size as the answer.
    virtual int32_t getChunk(void** data, bool isPreset = false);
    virtual int32_t setChunk(void*, int32_t, bool = false) { return 0; }
    virtual bool canParameterBeAutomated(int32_t) { return true; }

    // Asks the host to call `audioMaster` with this effect; 0 without a host.
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);

protected:
    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;
    int32_t blockSize = 1024;
    int32_t numPrograms, numParams;
    int32_t curProgram = 0;
    AEffect cEffect;

    bool validParameter(int32_t index) const { return index >= 0 && index < numParams; }
};
