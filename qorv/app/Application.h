// The high-pass product in one place: its sound pipe, its editor's widgets and the parameters that
// tie them together, every object made by a command. Hosts, the preview, the benchmarks and the
// product's tests all build it through this class, so that there is one account of what it holds.
#pragma once

#include <cstdint>

#include "ZQ/Core/Apptpl.h"
#include "ZQ/Dlg/File/File.h"

class ZQ_Object;
class ZQ_Wid;
class ZQ_Win;

class ZQ_Application : public ZQ_Apptpl {
public:
    // The kind of a parameter that the host sees as a switch (On/Off, 0.0 or 1.0).
    static constexpr int32_t kKindSwitch = 6;
    static constexpr int32_t kMaxBlock = 512;
    static constexpr const char* kEffectName = "1-st order high-pass";
    // Pairs of zero-ended texts (what the chooser shows, which names it offers); one more zero ends them.
    static constexpr const char kPresetFilter[] = "Preset file (*.qorv)\0*.qorv\0";

    // The objects made by init, in slot order.
    enum ObjectSlot : int {
        kPipe,
        kInputBuffer,
        kOutputBuffer,
        kMiddleBuffer,
        kSpare1,  // always empty
        kSpare2,  // always empty
        kHipass,
        kSecondCopy,  // middle to output
        kFirstCopy,   // input to middle
        kObjectSlots,
    };

    // Widget slots 1 to 27 in attach order; the ones named here are read by the parameters.
    static constexpr int kWidgetSlots = 27;
    enum WidgetSlot : int {
        kSlotLoad = 21,  // empty in this product
        kSlotSave = 22,  // empty in this product
        kSlotOnOff = 23,
        kSlotFilter = 24,
        kSlotCutoff = 25,
        kSlotKnob = 26,
        kSlotValue = 27,
    };

    // A host parameter: a value whose change notification runs its reaction.
    class Param : public ZQ_value {
    public:
        static constexpr int kOffText = 10;  // where the off text of a switch starts in the label

        char nameText[32] = {};
        char labelText[2 * kOffText] = {};  // the on text, the off text kOffText bytes after it
        ZQ_Wid* widget = nullptr;           // the bound control, or none
        int32_t minimum = 0, maximum = 0;   // for int parameters (none in this product)

        // Payload 0, kind empty, an empty name, the label "Yes" with "No", no widget.
        Param();

        // Runs `apply(datum)`.
        void changed(void* datum) override;
        // Write into `text`, which holds at least 32 bytes.
        virtual void name(char* text);
        // Int "%i", float "%f", switch "On" or "Off".
        virtual void display(char* text);
        virtual void label(char* text);
        // The parameter's reaction; datum is the application. The base does nothing.
        virtual void apply(void* datum);

        void setName(const char* text);
        void setLabel(const char* on, const char* off);
    };

    // 0: on/off. Tells the button, enables or disables the cutoff controls, switches the filter.
    class StateParam : public Param {
    public:
        void apply(void* datum) override;
    };
    // 1: the knob position in knob units; the cutoff follows its square law.
    class FrequencyParam : public Param {
    public:
        void apply(void* datum) override;
    };
    // 2: saves a preset.
    class SaveParam : public Param {
    public:
        void changed(void* datum) override;
    };
    // 3: loads a preset.
    class LoadParam : public Param {
    public:
        void changed(void* datum) override;
    };

    // Cleared before init, the application is its sound side alone: the pipe and the parameters
    // without widgets, so that a parameter's reaction reaches only the effects (the sound binary of
    // a plug-in whose editor is a binary of its own).
    bool withEditor = true;
    int32_t width = 0, height = 0;  // editor size in pixels
    int32_t maxBlock = 0;           // samples per pipe run, so the most a host block is cut into
    int32_t sampleRate = 0;         // Hz, written by the wrapper
    int32_t inputs = 0;             // the number of inputs the wrapper announces
    ZQ_Object* objects[kObjectSlots] = {};
    ZQ_Wid* widgets[kWidgetSlots] = {};  // slot s at index s - 1
    ZQ_Win* window = nullptr;            // the frame window last given to open
    ZQ_Dlg_File presetDialog{nullptr, kPresetFilter};
    StateParam stateParam;
    FrequencyParam frequencyParam;
    SaveParam saveParam;
    LoadParam loadParam;
    Param* const params[4] = {&stateParam, &frequencyParam, &saveParam, &loadParam};
    char frequencyText[16] = {};  // the formatted cutoff, at most "20000 Hz" here

    ZQ_Application() = default;
    ZQ_Application(const ZQ_Application&) = delete;
    ZQ_Application& operator=(const ZQ_Application&) = delete;

    ZQ_result init() override;
    ZQ_result open(ZQ_Win* window) override;
    ZQ_result close() override;
    ZQ_result exit() override;

    ZQ_Wid* widget(int slot) const { return slot >= 1 && slot <= kWidgetSlots ? widgets[slot - 1] : nullptr; }

    // What a change made outside the editor (the host, a preset) hands `param`'s notification: the
    // datum its bound knob or button would hand when the user moves it, so both roads end alike; the
    // application when no control is bound or the control carries none.
    void* datumFor(const Param& param);

    // The knob's law (qorv/app/CutoffLaw.h): the cutoff in Hz of a knob position, and the position
    // whose cutoff comes closest to one in Hz.
    static float cutoffOf(float position, float minimum, float maximum);
    static float positionFor(float cutoff, float minimum, float maximum);

    // What the State and Frequency reactions report once they have run, on the thread that ran them
    // (the host's, or the window's as the user moves a control): the parameter and the value it acted
    // on, the switch as 0 or 1 and the frequency in knob units. The base does nothing; a front that
    // meets the sound side through values alone (the LV2 interface) passes them on from here.
    virtual void parameterApplied(const Param& param, float value);

    // Preset files: the Save and Load reactions call these between pressing and releasing their
    // button. They ask the preset dialog for a path and save or load there (qorv/app/Presets.h).
    virtual void savePreset();
    virtual void loadPreset();

private:
    void createPipe();
    void createWidgets();
};
