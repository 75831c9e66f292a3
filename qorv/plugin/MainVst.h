// The plug-in wrapper: a framework application as a VST 2.x effect. It owns the application, shows the
// host the application's parameters, carries each host block through the sound pipe in fixed point and
// hands the host's sample rate to every effect by command.
#pragma once

#include "qorv/Version.h"
#include "qorv/app/Application.h"
#include "vst2/AudioEffectX.h"

class ZQ_Main_Vst : public AudioEffectX {
public:
    static constexpr int32_t kUniqueId = vstFourCharacters('Z', 'q', '7', 'k');
    static constexpr int32_t kOutputs = 2;
    static constexpr int32_t kPrograms = 1;
    static constexpr int32_t kParameters = 2;
    static constexpr int32_t kVendorVersion = qorv::kVersionNumber;

    ZQ_Application application;

    explicit ZQ_Main_Vst(audioMasterCallback audioMaster);
    ~ZQ_Main_Vst() override;

    void open() override;
    void setSampleRate(float rate) override;
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void getParameterName(int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    int32_t getProgram() override { return 0; }
    void setProgram(int32_t) override {}
    void setProgramName(char*) override {}
    void getProgramName(char* text) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t size, bool isPreset) override;
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override { return kVendorVersion; }
    int32_t getPlugCategory() override { return kPlugCategEffect; }

private:
    ZQ_Application::Param* param(int32_t index) const;
};
