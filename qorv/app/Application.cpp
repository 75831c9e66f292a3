/*
 * Builds the product by running text commands, keeps the resulting handles in two slot tables, and
 * tears it down again from those tables. init has to come first: it makes the sound pipe, then the
 * widgets if an editor is wanted, then fills in the State and Frequency parameters and runs their
 * reactions, which look up their targets in the tables. open and close just attach the widgets to
 * a frame window and detach them, leaving the sound objects alone. exit deletes the objects and
 * clears the handles.
 */
#include "qorv/app/Application.h"

#include <cstdio>

#include "ZQ/Core/Interpreter.h"
#include "ZQ/Core/Object.h"
#include "qorv/app/EditorLayout.h"
#include "qorv/app/Presets.h"

namespace {

// The interpreter writes into a command while it runs and objects keep pointing at the text that made
// them, so every command is a writable array that lives as long as the program.
char cPipeBegin[] = "ZQ_Soundpipe -bl %i -b";
char cInputBuffer[] = "ZQ_Buffer -t %o";
char cMiddleBuffer[] = "ZQ_Buffer -t %o";
char cFirstCopy[] = "ZQ_Effect_Copy -i %o -o %o";
char cHipass[] = "ZQ_Effect_Hipass -i %o -o %o";
char cOutputBuffer[] = "ZQ_Buffer -t %o";
char cSecondCopy[] = "ZQ_Effect_Copy -i %o -o %o";
char cPipeEnd[] = "ZQ_Soundpipe %o -e";

char cBackground[] = "ZQ_Wid_Pic -w %i -h %i -l 0 -t 0 -res bgnd";
char cLogo[] = "ZQ_Wid_Pic -l %i -t 8 -res webmark";
char cTitle[] = "ZQ_Wid_Text -l 10 -t 35 -h 20 -w %i -text %s -font %s -size 12";
char cFrameTopLeft[] = "ZQ_Wid_Pic -w 10 -h 10 -l 0 -t 0 -res alt";
char cFrameTop[] = "ZQ_Wid_Pic -w %i -h 10 -l 10 -t 0 -res amt";
char cFrameTopRight[] = "ZQ_Wid_Pic -w 10 -h 10 -l %i -t 0 -res art";
char cFrameLeft[] = "ZQ_Wid_Pic -w 10 -h %i -l 0 -t 10 -res alm";
char cFrameRight[] = "ZQ_Wid_Pic -w 10 -h %i -l %i -t 10 -res arm";
char cFrameBottomLeft[] = "ZQ_Wid_Pic -w 10 -h 10 -l 0 -t %i -res alb";
char cFrameBottom[] = "ZQ_Wid_Pic -w %i -h 10 -l 10 -t %i -res amb";
char cFrameBottomRight[] = "ZQ_Wid_Pic -w 10 -h 10 -l %i -t %i -res arb";
char cGroupTopLeft[] = "ZQ_Wid_Pic -w %i -h %i -l %i -t %i -res glt";
char cGroupTop[] = "ZQ_Wid_Pic -w %i -h %i -l %i -t %i -res gmt";
char cGroupTopRight[] = "ZQ_Wid_Pic -w %i -h %i -l %i -t %i -res grt";
char cGroupLeft[] = "ZQ_Wid_Pic -w %i -h %i -l %i -t %i -res glm";
char cGroupMiddle[] = "ZQ_Wid_Pic -w %i -h %i -l %i -t %i -res gmm";
char cGroupRight[] = "ZQ_Wid_Pic -w %i -h %i -l %i -t %i -res grm";
char cGroupBottomLeft[] = "ZQ_Wid_Pic -w %i -h %i -l %i -t %i -res glb";
char cGroupBottom[] = "ZQ_Wid_Pic -w %i -h %i -l %i -t %i -res gmb";
char cGroupBottomRight[] = "ZQ_Wid_Pic -w %i -h %i -l %i -t %i -res grb";
char cOnOffButton[] = "ZQ_Wid_Butt -w 40 -h 24 -l %i -t %i -res but -var %o -dat %o";
char cFilterLabel[] = "ZQ_Wid_Text -l %i -t %i -w 80 -h 16 -color 0x00A57BBD -horz -1 -text Filter";
char cCutoffLabel[] = "ZQ_Wid_Text -font %s -size %i -color %i -text %s -l %i -t %i -w 96 -h 18";
// The range repeats kKnobMin and kKnobMax in EditorLayout.h. The Frequency reaction takes its
// limits from the knob when there is one and from those constants otherwise, so the two must agree
// or the same position would give different cutoffs with and without an editor.
char cKnob[] = "ZQ_Wid_Knob -w 64 -h 64 -l %i -t %i -res big -mn 20 -mx 20000 -var %o -dat %o";
char cValueText[] = "ZQ_Wid_Text -font %s -size %i -color %i -text %s -l %i -t %i -w 64 -h 18";

char cAttach[] = "ZQ_Wid %o -win %o";
char cDetach[] = "ZQ_Wid %o -win 0";
char cDeleteObject[] = "%o -delete";
char cDeleteWidget[] = "%o -delete";

// Gives whatever fills a %o the one type const void*, be it an object, a widget, a parameter's
// address or a literal such as "buf_i".
const void* object(const void* p) { return p; }

}  // namespace

// Handles are read from the slots as each command is issued, so a buffer must be made before the
// effects that name it. The first copy and the filter both go from the input buffer to the middle
// one, and the second copy goes from there to the output. The slot numbers follow another order
// than the creation here.
void ZQ_Application::createPipe() {
    int32_t scratch = 0;
    ZQ_Object** slot = objects;
    ZQ_command(cPipeBegin, &slot[kPipe], kMaxBlock, &scratch);
    ZQ_command(cInputBuffer, &slot[kInputBuffer], object("buf_i"));
    ZQ_command(cMiddleBuffer, &slot[kMiddleBuffer], object("lpf_buffer"));
    ZQ_command(cFirstCopy, &slot[kFirstCopy], object(slot[kInputBuffer]), object(slot[kMiddleBuffer]));
    ZQ_command(cHipass, &slot[kHipass], object(slot[kInputBuffer]), object(slot[kMiddleBuffer]));
    ZQ_command(cOutputBuffer, &slot[kOutputBuffer], object("buf_o"));
    ZQ_command(cSecondCopy, &slot[kSecondCopy], object(slot[kMiddleBuffer]), object(slot[kOutputBuffer]));
    ZQ_command(cPipeEnd, object(slot[kPipe]), &scratch);
}

void ZQ_Application::createWidgets() {
    using namespace qorv::layout;
    const int32_t w = width, h = height;
    auto s = [this](int n) { return &widgets[n - 1]; };  // where slot n's handle goes
    // This is the datum the button and the knob get. The reactions cast it from void* straight
    // back to ZQ_Application*, so it has to be made from a pointer of exactly that type.
    void* const self = this;

    ZQ_command(cBackground, s(1), w, h);
    ZQ_command(cLogo, s(10), (w - kLogoWidth) / 2);
    ZQ_command(cTitle, s(11), w - 20, kEffectName, kFont);

    ZQ_command(cFrameTopLeft, s(2));
    // Edges run between two 10-pixel corners: at a width of 200 the top edge is 180 wide, from 10
    // to 190.
    ZQ_command(cFrameTop, s(3), w - 20);
    ZQ_command(cFrameTopRight, s(4), w - 10);
    ZQ_command(cFrameLeft, s(5), h - 20);
    ZQ_command(cFrameRight, s(6), h - 20, w - 10);
    ZQ_command(cFrameBottomLeft, s(7), h - 10);
    ZQ_command(cFrameBottom, s(8), w - 20, h - 10);
    ZQ_command(cFrameBottomRight, s(9), w - 10, h - 10);

    ZQ_command(cGroupTopLeft, s(12), B, B, X, Y);
    ZQ_command(cGroupTop, s(13), W - 2 * B, B, X + B, Y);
    ZQ_command(cGroupTopRight, s(14), B, B, X + W - B, Y);
    ZQ_command(cGroupLeft, s(15), B, H - 2 * B, X, Y + B);
    // The middle reaches 4 pixels under or over each border piece: the space inside the borders is
    // 160 x 150 at (20, 66), while this picture is 168 x 158 at (16, 62).
    ZQ_command(cGroupMiddle, s(16), W - 2 * B + 8, H - 2 * B + 8, X + B - 4, Y + B - 4);
    ZQ_command(cGroupRight, s(17), B, H - 2 * B, X + W - B, Y + B);
    ZQ_command(cGroupBottomLeft, s(18), B, B, X, Y + H - B);
    ZQ_command(cGroupBottom, s(19), W - 2 * B, B, X + B, Y + H - B);
    ZQ_command(cGroupBottomRight, s(20), B, B, X + W - B, Y + H - B);

    // Slots 21 and 22 (Load and Save) stay empty in this product.
    ZQ_command(cOnOffButton, s(kSlotOnOff), kButton.left, kButton.top, object(&stateParam), self);
    ZQ_command(cFilterLabel, s(kSlotFilter), kFilterLeft, kFilterTop);
    ZQ_command(cCutoffLabel, s(kSlotCutoff), kFont, kTextSize, static_cast<int32_t>(kCutoffColor),
               "Cutoff frequency", kCutoffLeft, kCutoffTop);
    ZQ_command(cKnob, s(kSlotKnob), qorv::layout::kKnob.left, qorv::layout::kKnob.top,
               object(&frequencyParam), self);
    ZQ_command(cValueText, s(kSlotValue), kFont, kTextSize, static_cast<int32_t>(kValueColor), "value",
               kValueLeft, kValueTop);
}

// withEditor must be settled before this runs. The size is set before createWidgets reads it, and
// maxBlock repeats the block length given to the pipe.
ZQ_result ZQ_Application::init() {
    using namespace qorv::layout;
    width = kWidth;
    height = kHeight;
    inputs = 1;
    maxBlock = kMaxBlock;

    createPipe();
    if (withEditor) createWidgets();

    stateParam.kind = kKindSwitch;
    stateParam.length = -1;
    stateParam.payload = 1;
    stateParam.setName("State");
    stateParam.setLabel("On", "Off");
    stateParam.widget = nullptr;

    // The payload holds the bits of the float 1500, a knob position and not a cutoff. By the
    // square law it gives about 129.6 Hz, shown as "130 Hz".
    frequencyParam.payload = ZQ_value::ofFloat(kKnobStart).payload;
    frequencyParam.kind = ZQ_KIND_FLOAT;
    frequencyParam.setName("Frequency");
    frequencyParam.setLabel("Hz", "");
    // Needs the widgets made above; without an editor this is null, and datumFor then answers the
    // application itself.
    frequencyParam.widget = widget(kSlotKnob);

    // Storing a payload alone changes nothing else. These calls carry the start values to the
    // filter and to the widgets that exist, so they come after both are built.
    stateParam.changed(this);
    frequencyParam.changed(this);
    return ZQ_OK;
}

ZQ_result ZQ_Application::open(ZQ_Win* frame) {
    window = frame;
    presetDialog.owner = frame;
    for (ZQ_Wid* w : widgets)
        if (w) ZQ_command(cAttach, object(w), object(frame));
    return ZQ_OK;
}

// Detaches without deleting: the handles stay in their slots, so a later open can attach the same
// widgets to another frame.
ZQ_result ZQ_Application::close() {
    for (ZQ_Wid* w : widgets)
        if (w) ZQ_command(cDetach, object(w));
    return ZQ_OK;
}

ZQ_result ZQ_Application::exit() {
    // Runs from the highest slot down, so the copies and the filter go before the buffers they
    // were given, and the pipe in slot 0 goes last.
    for (int i = kObjectSlots - 1; i >= 0; --i)
        if (objects[i]) {
            ZQ_command(cDeleteObject, object(objects[i]));
            objects[i] = nullptr;
        }
    // The sound side alone made no widgets, so it has no empty slot to speak of.
    for (int i = withEditor ? kWidgetSlots - 1 : -1; i >= 0; --i) {
        // With an editor the Load and Save slots are empty, so an ordinary exit prints the line
        // below twice.
        if (widgets[i]) {
            ZQ_command(cDeleteWidget, object(widgets[i]));
            widgets[i] = nullptr;
        } else {
            // Standard error: a plug-in shares the host's process, and the host's standard output
            // is its own (a scanner's answer, a sound file written to it).
            std::fputs("NULL WIDGET\n", stderr);
        }
    }
    // No handle outlives its object: the Frequency parameter's bound knob is gone.
    for (Param* p : params) p->widget = nullptr;
    return ZQ_OK;
}

void ZQ_Application::savePreset() { qorv::presets::save(*this); }

void ZQ_Application::loadPreset() { qorv::presets::load(*this); }
