// The high-pass application as the wrapper drives it: what init builds, the parameters' reactions on
// the filter and the widgets, the editor opened on a headless window, and the deletion at the end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ZQ/Core/Interpreter.h"
#include "ZQ/Core/LiveObjects.h"
#include "ZQ/Effect/Copy.h"
#include "ZQ/Effect/Hipass.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Soundpipe.h"
#include "ZQ/Wid/Butt.h"
#include "ZQ/Wid/Knob.h"
#include "ZQ/Wid/Pic.h"
#include "ZQ/Wid/Text/Text.h"
#include "qorv/app/Application.h"
#include "qorv/app/EditorLayout.h"
#include "qorv/app/HeadlessProduct.h"
#include "tests/app/AppFixture.h"
#include "tests/win/WinFixture.h"

namespace {

using App = ZQ_Application;

// Records the preset hooks and what the window held when they ran.
class HookedApp : public App {
public:
    // The preset hooks only count their calls, so a test can tell that a preset parameter ran its
    // own hook and not the other one.
    void savePreset() override { ++saves; }
    void loadPreset() override { ++loads; }
    // Keeps the reports in the order they came. A parameter is known by its address, so
    // expectations are written with &app.stateParam and &app.frequencyParam.
    void parameterApplied(const Param& param, float value) override { applied.emplace_back(&param, value); }
    int saves = 0, loads = 0;
    std::vector<std::pair<const Param*, float>> applied;
};

// Runs each test on a HookedApp. SetUp has already called init when a test body starts, so
// `applied` then holds what init reported; a test that looks only at later reports clears it
// first.
class Application : public InitialisedApp<HookedApp> {
protected:
    // Answers null both for an empty slot and for an object of another class, so one check of the
    // result covers presence and type.
    template <class T>
    T* object(int slot) {
        return dynamic_cast<T*>(app.objects[slot]);
    }
    // Same rule as object(): null means that the slot is empty or holds a widget of another class.
    // The shorthands below pass the result on unchecked.
    template <class T>
    T* widget(int slot) {
        return dynamic_cast<T*>(app.widget(slot));
    }
    ZQ_Effect_Hipass* filter() { return object<ZQ_Effect_Hipass>(App::kHipass); }
    ZQ_Wid_Knob* knob() { return widget<ZQ_Wid_Knob>(App::kSlotKnob); }
    ZQ_Wid_Butt* button() { return widget<ZQ_Wid_Butt>(App::kSlotOnOff); }
    // Dereferences without a check, so the value slot must hold a text widget.
    std::string valueText() { return widget<ZQ_Wid_Text>(App::kSlotValue)->text.get(); }

    // Lists the `enabled` fields as on/off button, "Filter" caption, cutoff caption, knob, value
    // text. An expected {1, 1, 0, 0, 0} therefore means that the button and its caption stay
    // usable while the last three are disabled.
    std::vector<int32_t> enabledStates() {
        std::vector<int32_t> states;
        for (int slot :
             {App::kSlotOnOff, App::kSlotFilter, App::kSlotCutoff, App::kSlotKnob, App::kSlotValue})
            states.push_back(app.widget(slot)->enabled);
        return states;
    }
};

TEST_F(Application, InitBuildsThePipeAndAppliesTheParameters) {
    EXPECT_EQ(app.width, 200);
    EXPECT_EQ(app.height, 236);
    EXPECT_EQ(app.inputs, 1);
    EXPECT_EQ(app.maxBlock, 512);
    EXPECT_EQ(ZQ_Soundpipe::current, nullptr);  // the pipe is no longer being built

    auto* pipe = object<ZQ_Soundpipe>(App::kPipe);
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(pipe->blockLength, 512);
    // The two spare slots stay empty; the deletion test counts on that when it expects seven
    // objects.
    EXPECT_EQ(app.objects[App::kSpare1], nullptr);
    EXPECT_EQ(app.objects[App::kSpare2], nullptr);
    auto* in = object<ZQ_Buffer>(App::kInputBuffer);
    auto* out = object<ZQ_Buffer>(App::kOutputBuffer);
    auto* middle = object<ZQ_Buffer>(App::kMiddleBuffer);
    ASSERT_TRUE(in && out && middle);
    EXPECT_STREQ(in->name, "buf_i");
    EXPECT_STREQ(middle->name, "lpf_buffer");
    EXPECT_STREQ(out->name, "buf_o");
    for (auto* b : {in, middle, out}) EXPECT_EQ(b->pipe, pipe);

    // Processing order: input to middle, filter in place (input to middle), middle to output.
    std::vector<ZQ_Object*> effects;
    // Collects the effects in the order of the pipe's own list, so the comparison below fails on a
    // wrong order as well as on a missing or additional effect.
    pipe->effects.forEach<ZQ_Effect>([&](ZQ_Effect* e) { effects.push_back(e); });
    const std::vector<ZQ_Object*> expected{app.objects[App::kFirstCopy], app.objects[App::kHipass],
                                           app.objects[App::kSecondCopy]};
    EXPECT_EQ(effects, expected);
    auto* first = object<ZQ_Effect_Copy>(App::kFirstCopy);
    auto* second = object<ZQ_Effect_Copy>(App::kSecondCopy);
    ASSERT_TRUE(first && second && filter());
    EXPECT_EQ(first->input, in);
    EXPECT_EQ(first->output, middle);
    EXPECT_EQ(filter()->input, in);
    EXPECT_EQ(filter()->output, middle);
    EXPECT_EQ(second->input, middle);
    EXPECT_EQ(second->output, out);

    // The initial values reached the filter and the widgets.
    EXPECT_TRUE(filter()->on.load());
    // The filter takes whole hertz cut down from 129.63, while the text rounds the same cutoff to
    // 130. Both numbers are right, and they must not be made to agree.
    EXPECT_EQ(filter()->frequency.load(), 129);
    EXPECT_TRUE(button()->state);
    // The frame follows from the knob position 1500, not from the cutoff of about 130 Hz.
    EXPECT_EQ(knob()->frame, knob()->positionOf(1500.0f));
    EXPECT_NEAR(App::cutoffOf(1500.0f, 20.0f, 20000.0f), 129.62962f, 1e-4f);
    EXPECT_EQ(valueText(), "130 Hz");
    EXPECT_STREQ(app.frequencyText, "130 Hz");
    EXPECT_EQ(enabledStates(), (std::vector<int32_t>{1, 1, 1, 1, 1}));
}

TEST_F(Application, Parameters) {
    // One row for each entry of app.params. A switch has its own kind, apart from plain integers,
    // and a float's payload is compared as the stored bits of 1500.0f.
    const struct {
        int index;
        int32_t kind;
        const char* name;
        const char* on;
        const char* off;
        ZQ_Wid* widget;
        std::uintptr_t payload;
    } cases[] = {
        {0, App::kKindSwitch, "State", "On", "Off", nullptr, 1},
        {1, ZQ_KIND_FLOAT, "Frequency", "Hz", "", app.widget(App::kSlotKnob),
         ZQ_value::ofFloat(1500.0f).payload},
        {2, ZQ_KIND_EMPTY, "", "Yes", "No", nullptr, 0},
        {3, ZQ_KIND_EMPTY, "", "Yes", "No", nullptr, 0},
    };
    for (const auto& c : cases) {
        const App::Param* p = app.params[c.index];
        EXPECT_EQ(p->kind, c.kind) << c.index;
        EXPECT_EQ(p->length, -1) << c.index;
        EXPECT_STREQ(p->nameText, c.name) << c.index;
        EXPECT_STREQ(p->labelText, c.on) << c.index;
        // labelText holds two strings in one array: the text for "on" at the start and the text
        // for "off" from kOffText. For a parameter with a unit, such as "Hz", the second one is
        // empty.
        EXPECT_STREQ(p->labelText + App::Param::kOffText, c.off) << c.index;
        EXPECT_EQ(p->widget, c.widget) << c.index;
        EXPECT_EQ(p->payload, c.payload) << c.index;
    }

    // The texts for the host.
    char text[32];
    app.params[1]->display(text);
    EXPECT_STREQ(text, "1500.000000");
    app.params[0]->display(text);
    EXPECT_STREQ(text, "On");
    app.params[0]->label(text);
    EXPECT_STREQ(text, "On");
    app.params[1]->name(text);
    EXPECT_STREQ(text, "Frequency");
    App::Param plain;
    // The cast keeps only the low 32 bits, 0xFFFFFFF9, and leaves any upper bits of the payload
    // zero. display() has to read those 32 bits as signed to print -7 and not 4294967289.
    plain.payload = static_cast<uint32_t>(-7);
    plain.kind = ZQ_KIND_INT;
    plain.display(text);
    EXPECT_STREQ(text, "-7");
}

TEST_F(Application, AChangeFromOutsideHandsTheDatumOfTheBoundControl) {
    // The host's and the presets' changes take this datum, so that they end where the user's would.
    int other = 0;
    // A parameter of the test's own, so that it can be bound to one widget after another without
    // touching the application's bindings.
    App::Param param;
    const struct {
        const char* what;
        ZQ_Wid* widget;
        void* controlDatum;  // written into the control's -dat first
        void* expected;
    } cases[] = {
        {"no widget", nullptr, nullptr, &app},
        {"the knob", app.widget(App::kSlotKnob), &other, &other},
        {"the button", app.widget(App::kSlotOnOff), &other, &other},
        {"a control without a datum", app.widget(App::kSlotKnob), nullptr, &app},
        {"a picture, which is no control", app.widget(1), nullptr, &app},
    };
    for (const auto& c : cases) {
        // The cast gives null for the row without a widget and for the picture, so nothing is
        // written there. For the knob and the button it sets the datum that datumFor() should
        // find; a null datum must fall back to the application.
        if (auto* control = dynamic_cast<ZQ_Wid_Strip*>(c.widget)) control->dat = c.controlDatum;
        param.widget = c.widget;
        EXPECT_EQ(app.datumFor(param), c.expected) << c.what;
    }
    // The rows left the knob with a null datum and the button pointing at the local `other`. Both
    // get the application back, which the next two checks need and which keeps no pointer to a
    // local variable.
    knob()->dat = &app;
    button()->dat = &app;
    EXPECT_EQ(app.datumFor(app.frequencyParam), &app);
    EXPECT_EQ(app.datumFor(app.stateParam), &app);
}

TEST_F(Application, FrequencyFollowsTheSquareLaw) {
    // The cutoff is 20 + 19980 * t * t with t = (position - 20) / 19980. Position 10010 gives t =
    // 0.5, so 20 + 4995 = 5015 Hz; position 1000 gives t = 0.049 and about 68.07 Hz.
    const struct {
        float position;
        float cutoff;
        int32_t filterHz;
        const char* text;
    } cases[] = {
        {20.0f, 20.0f, 20, "20 Hz"},          {10010.0f, 5015.0f, 5015, "5015 Hz"},
        {1000.0f, 68.068068f, 68, "68 Hz"},   {20000.0f, 20000.0f, 20000, "20000 Hz"},
        {1500.0f, 129.62962f, 129, "130 Hz"},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(App::cutoffOf(c.position, 20.0f, 20000.0f), c.cutoff, 1e-3f) << c.position;
        // One notification has to update the filter, the value text and the knob's frame; the
        // checks below look at each of them.
        setFrequency(c.position);
        EXPECT_EQ(filter()->frequency.load(), c.filterHz) << c.position;
        EXPECT_EQ(valueText(), c.text) << c.position;
        EXPECT_EQ(knob()->frame, knob()->positionOf(c.position)) << c.position;
    }

    // Turning the knob takes the same road: the knob stores a float position in the parameter.
    setFrequency(1500.0f);
    const int32_t before = knob()->frame;
    // Press and drag take coordinates inside the widget: (32, 32) is the middle of the 64 x 64
    // knob, and y falling from 32 to 12 is the upward movement.
    knob()->press(32, 32);
    knob()->drag(32, 12);  // 20 positions up
    knob()->release();
    EXPECT_EQ(app.frequencyParam.kind, ZQ_KIND_FLOAT);
    const float position = app.frequencyParam.asFloat();
    EXPECT_EQ(position, knob()->valueOf(before + 20));
    EXPECT_EQ(knob()->frame, knob()->positionOf(position));  // sent back by the parameter
    // Truncated as the filter truncates it; rounding here would fail whenever the fraction is a
    // half or more.
    EXPECT_EQ(filter()->frequency.load(), static_cast<int32_t>(App::cutoffOf(position, 20.0f, 20000.0f)));
}

TEST_F(Application, SwitchingOffBypassesTheFilterAfterOneCrossfade) {
    auto* pipe = object<ZQ_Soundpipe>(App::kPipe);
    auto* in = object<ZQ_Buffer>(App::kInputBuffer);
    auto* out = object<ZQ_Buffer>(App::kOutputBuffer);
    char clock[] = "ZQ_Effect %o -clock %i";
    // The decay checked below depends on the ratio of cutoff to clock. With 129 Hz at 44100 frames
    // a second, a first-order high-pass loses about 1.8 percent of a steady level per frame.
    ZQ_command(clock, static_cast<const void*>(filter()), 44100);
    constexpr int32_t kLevel = 1 << 20;
    // Runs one full block of 512 frames at a steady level and returns a copy of the output. The
    // filter and the crossfade carry their state from call to call, so the number and order of
    // these calls matter.
    auto block = [&] {
        std::fill(in->primary, in->primary + 512, kLevel);
        pipe->process();
        return std::vector<int32_t>(out->primary, out->primary + 512);
    };
    const std::vector<int32_t> unfiltered(512, kLevel);

    // A steady level dies away through the high-pass.
    for (int i = 0; i < 4; ++i) block();
    // This is the fifth block, so its last frame comes after 2559 others. The limit is 1048 for a
    // level of 1048576.
    EXPECT_LT(std::abs(block()[511]), kLevel / 1000);

    // The user clicks the button: it proposes "off" as an int; the parameter stays a switch.
    button()->press(20, 12);
    EXPECT_EQ(app.stateParam.kind, App::kKindSwitch);
    EXPECT_EQ(app.stateParam.asInt(), 0);
    EXPECT_FALSE(button()->state);
    EXPECT_FALSE(filter()->on.load());
    // The button must stay enabled while the filter is off, or the user could not switch it on
    // again.
    EXPECT_EQ(enabledStates(), (std::vector<int32_t>{1, 1, 0, 0, 0}));

    // The first block after the click is the crossfade. It starts near zero, where the filter had
    // settled, and moves toward the unfiltered level, so it matches neither signal as a whole.
    const std::vector<int32_t> fade = block();
    EXPECT_NE(fade, unfiltered);
    EXPECT_LT(std::abs(fade[0]), kLevel / 100);  // starts at the filtered signal
    // From the next block on the output equals the input exactly, with no tolerance. The second
    // check shows that the bypass lasts.
    EXPECT_EQ(block(), unfiltered);
    EXPECT_EQ(block(), unfiltered);

    // The host switches it on again.
    app.stateParam.payload = 1;
    app.stateParam.changed(&app);
    EXPECT_TRUE(filter()->on.load());
    EXPECT_TRUE(button()->state);
    EXPECT_EQ(enabledStates(), (std::vector<int32_t>{1, 1, 1, 1, 1}));
}

// Rectangles (left, top, width, height) of every slot, and the classes.
TEST_F(Application, EditorLayout) {
    struct Rect {
        int slot;
        int32_t left, top, width, height;
    };
    // The outer frame's widths add up to the window, 10 + 180 + 10 = 200, and its heights too, 10
    // + 216 + 10 = 236. Slot 16, the inner panel, spans 16 to 184 across and 62 to 220 down, so it
    // reaches 4 pixels under or over each inner edge. Moving one piece means adjusting its
    // neighbours.
    const Rect rects[] = {
        {1, 0, 0, 200, 236},    {2, 0, 0, 10, 10},     {3, 10, 0, 180, 10},    {4, 190, 0, 10, 10},
        {5, 0, 10, 10, 216},    {6, 190, 10, 10, 216}, {7, 0, 226, 10, 10},    {8, 10, 226, 180, 10},
        {9, 190, 226, 10, 10},  {10, 20, 8, 160, 30},  {11, 10, 35, 180, 20},  {12, 10, 56, 10, 10},
        {13, 20, 56, 160, 10},  {14, 180, 56, 10, 10}, {15, 10, 66, 10, 150},  {16, 16, 62, 168, 158},
        {17, 180, 66, 10, 150}, {18, 10, 216, 10, 10}, {19, 20, 216, 160, 10}, {20, 180, 216, 10, 10},
        {23, 21, 67, 40, 24},   {24, 62, 70, 80, 16},  {25, 50, 104, 96, 18},  {26, 66, 126, 64, 64},
        {27, 66, 194, 64, 18},
    };
    for (const auto& r : rects) {
        const ZQ_Wid* w = app.widget(r.slot);
        ASSERT_NE(w, nullptr) << r.slot;
        // Comparing the four numbers as one vector prints the whole rectangle when any of them
        // differs.
        EXPECT_EQ((std::vector<int32_t>{w->left, w->top, w->width, w->height}),
                  (std::vector<int32_t>{r.left, r.top, r.width, r.height}))
            << r.slot;
    }
    EXPECT_EQ(app.widget(App::kSlotLoad), nullptr);
    EXPECT_EQ(app.widget(App::kSlotSave), nullptr);

    // The pictures, with the resource each draws.
    const struct {
        int slot;
        const char* resource;
    } pictures[] = {{1, "bgnd"}, {2, "alt"},  {3, "amt"},  {4, "art"},  {5, "alm"},
                    {6, "arm"},  {7, "alb"},  {8, "amb"},  {9, "arb"},  {10, "webmark"},
                    {12, "glt"}, {13, "gmt"}, {14, "grt"}, {15, "glm"}, {16, "gmm"},
                    {17, "grm"}, {18, "glb"}, {19, "gmb"}, {20, "grb"}};
    for (const auto& p : pictures) {
        auto* pic = widget<ZQ_Wid_Pic>(p.slot);
        ASSERT_NE(pic, nullptr) << p.slot;
        // Has to stop the test, since the next check reads the name through this pointer.
        ASSERT_NE(pic->res, nullptr) << p.slot;
        EXPECT_STREQ(pic->res.get(), p.resource) << p.slot;
        EXPECT_NE(pic->picture.pixels, nullptr) << p.resource;  // found among the resources
    }

    // A `horz` of -1 is left-aligned and 0 is centred. Slot 27 shows the value that init left, so
    // its text depends on the starting position 1500.
    const struct {
        int slot;
        const char* text;
        const char* font;  // null: none given
        int32_t size;
        uint32_t color;
        int32_t horz;
    } texts[] = {
        {11, "1-st order high-pass", "Tahoma", 12, 0xFFFFFF, 0},
        {24, "Filter", nullptr, 0, 0x00A57BBD, -1},
        {25, "Cutoff frequency", "Tahoma", 12, 0xE0C0C0, 0},
        {27, "130 Hz", "Tahoma", 12, 0xB0B0B0, 0},
    };
    for (const auto& t : texts) {
        auto* label = widget<ZQ_Wid_Text>(t.slot);
        ASSERT_NE(label, nullptr) << t.slot;
        EXPECT_STREQ(label->text.get(), t.text) << t.slot;
        // A label whose command names no font must keep a null name, not an empty string.
        if (t.font) {
            ASSERT_NE(label->font_name, nullptr) << t.slot;
            EXPECT_STREQ(label->font_name.get(), t.font) << t.slot;
        } else {
            EXPECT_EQ(label->font_name, nullptr) << t.slot;
        }
        EXPECT_EQ(label->size, t.size) << t.slot;
        EXPECT_EQ(label->color, t.color) << t.slot;
        EXPECT_EQ(label->horz, t.horz) << t.slot;
    }

    // `var` is the parameter that the control changes, and `dat` is what it hands to that
    // parameter's reaction. Host changes use the same datum through datumFor(), so both roads act
    // on the same application.
    EXPECT_EQ(button()->var, &app.stateParam);
    EXPECT_EQ(button()->dat, static_cast<void*>(&app));
    EXPECT_EQ(knob()->var, &app.frequencyParam);
    EXPECT_EQ(knob()->dat, static_cast<void*>(&app));
    EXPECT_EQ(knob()->min, 20.0f);
    EXPECT_EQ(knob()->max, 20000.0f);
    // The range that code outside the editor reads for the knob is the one its command gives it.
    EXPECT_EQ(knob()->min, qorv::layout::kKnobMin);
    EXPECT_EQ(knob()->max, qorv::layout::kKnobMax);
    EXPECT_EQ(app.width, qorv::layout::kWidth);
    EXPECT_EQ(app.height, qorv::layout::kHeight);
    EXPECT_EQ((std::vector<int32_t>{button()->left, button()->top, knob()->left, knob()->top}),
              (std::vector<int32_t>{qorv::layout::kButton.left, qorv::layout::kButton.top,
                                    qorv::layout::kKnob.left, qorv::layout::kKnob.top}));
}

TEST_F(Application, OpenCloseOpenAttachesTheSameWidgets) {
    wintest::PictureWin win(app.width, app.height);
    // The widgets as init made them, without the empty slots. The pointers themselves are compared
    // later, so a widget that was deleted and made again would normally show up as a difference.
    std::vector<ZQ_Wid*> slots(std::begin(app.widgets), std::end(app.widgets));
    std::erase(slots, nullptr);
    ASSERT_EQ(slots.size(), 25u);
    // Reads the window's list afresh at each call and keeps its order, so comparing it with
    // `slots` checks the order of attachment too.
    auto attached = [&] {
        std::vector<ZQ_Wid*> list;
        win.widgets.forEach<ZQ_Wid>([&](ZQ_Wid* w) { list.push_back(w); });
        return list;
    };

    // The second round shows that close() leaves everything ready for another open().
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(app.open(&win), ZQ_OK);
        EXPECT_EQ(attached(), slots) << round;  // slot order is the drawing order
        for (ZQ_Wid* w : slots) EXPECT_EQ(w->window, &win);
        EXPECT_EQ(app.window, &win);
        EXPECT_EQ(app.presetDialog.owner, &win);
        EXPECT_TRUE(win.paint(ZQ_Rect{0, 0, app.width, app.height}, win.screen));

        EXPECT_EQ(app.close(), ZQ_OK);
        EXPECT_TRUE(attached().empty()) << round;
        // Closing only detaches: the widgets lose their window but stay in their slots.
        for (ZQ_Wid* w : slots) EXPECT_EQ(w->window, nullptr);
        EXPECT_EQ(app.window, &win);  // remembered
    }
    std::vector<ZQ_Wid*> after(std::begin(app.widgets), std::end(app.widgets));
    std::erase(after, nullptr);
    EXPECT_EQ(after, slots);  // nothing made twice

    // Dragging the knob in the window moves it while the filter is on, and not while it is off.
    app.open(&win);
    // Window coordinates from here on. (98, 158) is the knob's centre, 66 + 32 and 126 + 32, and
    // ending at y = 120 drags it 38 pixels up.
    win.mouseMove(98, 158);
    win.buttonDown(98, 158);
    win.mouseMove(98, 120);
    win.buttonUp();
    EXPECT_GT(app.frequencyParam.asFloat(), 1500.0f);
    // Back to the start position before switching off, so that "130 Hz" below is the text to
    // expect if the second drag does nothing.
    setFrequency(1500.0f);
    app.stateParam.payload = 0;
    app.stateParam.changed(&app);
    // The raw bits are kept, so even the smallest change of the float would be noticed.
    const std::uintptr_t position = app.frequencyParam.payload;
    win.mouseMove(98, 158);
    win.buttonDown(98, 158);
    win.mouseMove(98, 120);
    win.buttonUp();
    EXPECT_EQ(app.frequencyParam.payload, position);
    EXPECT_EQ(valueText(), "130 Hz");
    // The button still answers.
    win.mouseMove(41, 79);
    win.buttonDown(41, 79);
    win.buttonUp();
    EXPECT_EQ(app.stateParam.asInt(), 1);
    EXPECT_EQ(app.stateParam.kind, App::kKindSwitch);
}

TEST_F(Application, TheSwitchAndFrequencyReactionsReportWhatTheyApplied) {
    using Report = std::pair<const App::Param*, float>;
    // Init applied both: the switch on, the knob at its start.
    EXPECT_EQ(app.applied, (std::vector<Report>{{&app.stateParam, 1.0f}, {&app.frequencyParam, 1500.0f}}));
    wintest::PictureWin win(app.width, app.height);
    app.open(&win);

    // The user's road: a drag reports each position the knob takes, a click the switch as 0.
    app.applied.clear();
    win.mouseMove(98, 158);
    win.buttonDown(98, 158);
    win.mouseMove(98, 120);
    win.buttonUp();
    ASSERT_FALSE(app.applied.empty());
    // How many reports a drag makes is left open. Each must name the frequency parameter, and the
    // last must equal the value finally stored.
    for (const Report& r : app.applied) EXPECT_EQ(r.first, &app.frequencyParam);
    EXPECT_EQ(app.applied.back().second, app.frequencyParam.asFloat());
    EXPECT_GT(app.applied.back().second, 1500.0f);
    app.applied.clear();
    win.mouseMove(41, 79);
    win.buttonDown(41, 79);
    win.buttonUp();
    // Press and release together make exactly one report; a second one would mean that the release
    // toggles or applies the switch again.
    EXPECT_EQ(app.applied, (std::vector<Report>{{&app.stateParam, 0.0f}}));

    // The host's road reports alike; the preset parameters report nothing.
    app.applied.clear();
    // The three changes must leave a single entry. Save and load run their own hooks instead of
    // parameterApplied().
    setFrequency(3000.0f);
    app.saveParam.changed(&app);
    app.loadParam.changed(&app);
    EXPECT_EQ(app.applied, (std::vector<Report>{{&app.frequencyParam, 3000.0f}}));
    app.close();
}

TEST_F(Application, PresetParametersRunTheirHooksAndFreeTheMouse) {
    wintest::PictureWin win(app.width, app.height);
    app.open(&win);
    // The counters are never reset, so the rows hold running totals and depend on their order:
    // after the load the earlier save still counts, giving 1 and 1.
    const struct {
        App::Param* param;
        int saves, loads;
    } cases[] = {{&app.saveParam, 1, 0}, {&app.loadParam, 1, 1}};
    for (const auto& c : cases) {
        // Set by hand for each row, because the row before has cleared both. Without this the null
        // checks below would prove nothing the second time.
        win.hovered = app.widget(App::kSlotKnob);
        win.captured = app.widget(App::kSlotKnob);
        c.param->changed(&app);
        EXPECT_EQ(app.saves, c.saves);
        EXPECT_EQ(app.loads, c.loads);
        EXPECT_EQ(win.hovered.load(), nullptr);
        EXPECT_EQ(win.captured, nullptr);
    }
}

TEST_F(Application, ExitDeletesEverything) {
    wintest::PictureWin win(app.width, app.height);
    app.open(&win);
    // Plain addresses that outlive what they point to. After the exit they serve only as keys for
    // ZQ_live_find() and must not be dereferenced.
    std::vector<const void*> handles;
    for (ZQ_Object* o : app.objects)
        if (o) handles.push_back(o);
    for (ZQ_Wid* w : app.widgets)
        if (w) handles.push_back(w);
    // Seven objects are the pipe, three buffers and three effects. The 25 widgets fill every slot
    // but load and save.
    ASSERT_EQ(handles.size(), 7u + 25u);
    for (const void* h : handles) EXPECT_NE(ZQ_live_find(h), nullptr);

    // One line for each of the two empty widget slots. exitQuietly() also sets `exited`, so
    // TearDown does not exit a second time.
    EXPECT_EQ(exitQuietly(), "NULL WIDGET\nNULL WIDGET\n");
    for (const void* h : handles) EXPECT_EQ(ZQ_live_find(h), nullptr);
    // The window was never closed here, so the exit itself has to take the widgets off its list.
    EXPECT_EQ(win.widgets.count, 0);
    for (ZQ_Object* o : app.objects) EXPECT_EQ(o, nullptr);
    for (ZQ_Wid* w : app.widgets) EXPECT_EQ(w, nullptr);
    // The parameter must not keep pointing at the deleted knob.
    EXPECT_EQ(app.frequencyParam.widget, nullptr);
}

}  // namespace

namespace {

// The pixels that `widget` covers in a picture of the editor.
std::vector<uint32_t> pixelsIn(const ZQ_Pic<ZQ_Pix_A32>& editor, const ZQ_Wid& widget) {
    // Row by row, one word per pixel with all its channels. There is no clipping, so the widget's
    // rectangle must lie inside the picture.
    std::vector<uint32_t> pixels;
    for (int32_t y = widget.top; y < widget.top + widget.height; ++y)
        for (int32_t x = widget.left; x < widget.left + widget.width; ++x)
            pixels.push_back(editor.row(y)[x].word());
    return pixels;
}

TEST(HeadlessProduct, IsTheApplicationClockedAtItsRateAndRunInPiecesOfItsBlock) {
    testing::internal::CaptureStdout();  // the exit reports of the products made here
    {
        // Lives in an inner scope so that its destructor runs, and prints, before the capture
        // ends.
        qorv::HeadlessProduct product(44100);
        ASSERT_TRUE(product.ready());
        EXPECT_EQ(product.application.sampleRate, 44100);
        std::vector<int32_t> clocks;
        product.pipe()->effects.forEach<ZQ_Effect>([&](ZQ_Effect* e) { clocks.push_back(e->clock); });
        EXPECT_EQ(clocks, (std::vector<int32_t>{44100, 44100, 44100}));

        // A host block longer than the pipe's block is cut into pieces: 1300 frames as 512, 512 and 276.
        std::vector<int32_t> in(1300), whole(1300), pieces;
        // A scattered signal that fits 32 bits: i * 7919 % 2001 lies in 0 to 2000, so samples run
        // from -268435456 to 255852544. Frame 0 gives -268435456 and frame 1, with remainder 1916,
        // gives 233832448.
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<int32_t>((i * 7919 % 2001) << 18) - (1 << 28);
        product.run(in.data(), whole.data(), in.size());
        // A fresh product, because the filter remembers earlier samples; running the pieces
        // through the first one would start from a different state.
        qorv::HeadlessProduct second(44100);
        for (std::size_t start : {0, 512, 1024}) {
            // The last piece starts at 1024 and takes the remaining 1300 - 1024 = 276 frames.
            const auto n = static_cast<int32_t>(std::min<std::size_t>(512, in.size() - start));
            const int32_t* out = second.runPiece(in.data() + start, n);
            EXPECT_EQ(second.pipe()->blockLength, n);
            // Copied before the next call, so the result does not depend on how long the returned
            // samples stay valid.
            pieces.insert(pieces.end(), out, out + n);
        }
        EXPECT_EQ(whole, pieces);
        // If samples merely passed through, the comparison above would hold for any way of cutting
        // the block, so this rules that case out.
        EXPECT_NE(whole, in) << "the filter ran";
    }
    testing::internal::GetCapturedStdout();
}

TEST(HeadlessProduct, PaintsTheEditorAsTheParametersLeaveIt) {
    testing::internal::CaptureStdout();
    {
        qorv::HeadlessProduct product;
        ZQ_Pic<ZQ_Pix_A32> start, turned, off;
        ASSERT_TRUE(product.paintEditor(start));
        EXPECT_EQ(start.width, 200);
        EXPECT_EQ(start.height, 236);
        // The references serve only to find each widget's rectangle; the pixels come from the
        // three pictures painted at different times.
        const ZQ_Wid& knob = *product.knob();
        const ZQ_Wid& value = *product.application.widget(App::kSlotValue);
        const ZQ_Wid& button = *product.application.widget(App::kSlotOnOff);

        product.setKnob(20000.0f);
        ASSERT_TRUE(product.paintEditor(turned));
        // Comparing just the knob's rectangle ties the change to the knob, where a comparison of
        // whole pictures would pass if anything had changed.
        EXPECT_NE(pixelsIn(turned, knob), pixelsIn(start, knob));
        EXPECT_NE(pixelsIn(turned, value), pixelsIn(start, value));  // "20000 Hz"

        product.setState(false);
        ASSERT_TRUE(product.paintEditor(off));
        // Compared with `turned`, not with `start`: the switch is the only thing set between these
        // two pictures, so the knob's new position cannot cause the difference.
        EXPECT_NE(pixelsIn(off, button), pixelsIn(turned, button));
        EXPECT_NE(pixelsIn(off, knob), pixelsIn(turned, knob)) << "faded";
    }
    testing::internal::GetCapturedStdout();
}

}  // namespace
