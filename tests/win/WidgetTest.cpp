// Widgets through their options: geometry, attaching, the picture widget, the button's and the knob's
// routes, the knob's value mapping and drag rule, and what a console may not give.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <deque>
#include <string>

#include "ZQ/Core/Interpreter.h"
#include "ZQ/Wid/Butt.h"
#include "ZQ/Wid/Knob.h"
#include "ZQ/Wid/Pic.h"
#include "tests/cfuncs/TestSupport.h"
#include "tests/win/WinFixture.h"

namespace {

using namespace wintest;

// The text must match what the console prints for an object, because tests compare query answers
// with it directly: upper case hex digits after a lower case 0x, and "0x0" for null.
std::string handleText(const void* object) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%" PRIXPTR, reinterpret_cast<std::uintptr_t>(object));
    return text;
}

// The owner's value object: records what a control proposed.
class Proposal : public ZQ_value {
public:
    // Only the call and its datum are recorded here. The proposed value itself lies in the
    // inherited members, such as payload, kind and length, which the tests read after the call.
    void changed(void* datum) override {
        ++calls;
        lastDatum = datum;
    }
    int calls = 0;
    void* lastDatum = nullptr;
};

// The callback is a plain function without an object to write to, so its record has to live at
// namespace level.
int comCalls = 0;
void* comDatum = nullptr;
void countCom(void* datum) {
    ++comCalls;
    comDatum = datum;
}

class Widgets : public testing::Test {
protected:
    // The counter outlives each fixture object, so without this reset a test would start with the
    // calls of the one before it. comDatum is not reset and means something only after a counted
    // call.
    void SetUp() override { comCalls = 0; }

    // Command texts stay alive and writable while the objects that were made from them live.
    char* keep(const std::string& text) { return texts_.emplace_back(text).data(); }

    // Runs a creating command whose result, the new object, is written through the extra argument.
    // The caller owns the object and ends it with delete or with the -delete option.
    template <class T>
    T* make(const std::string& command) {
        // A failed command is only recorded by the EXPECT below and does not stop the test, so
        // starting from null lets a caller check the pointer before using it.
        T* made = nullptr;
        EXPECT_EQ(ZQ_command(keep(command), &made), ZQ_OK) << command;
        return made;
    }

    // A command from outside, with handle checks; answers the result code and the result text.
    std::pair<ZQ_result, std::string> checked(const std::string& command) {
        char result[256];
        int capacity = sizeof result;
        ZQ_ArgumentList none;
        // Reports go to standard output, so the capture has to surround the execution exactly.
        // Each call replaces the text in console, which therefore belongs to the latest command
        // only.
        testing::internal::CaptureStdout();
        const ZQ_result code =
            ZQ_execute(ZQ_RESULT_TEXT | ZQ_CHECK_HANDLES, keep(command), result, &capacity, none);
        console = testing::internal::GetCapturedStdout();
        // The buffer starts uninitialised, so it is read only after success. A failed command
        // answers with an empty text.
        return {code, code == ZQ_OK ? std::string(result) : std::string()};
    }

    std::string console;

private:
    // A deque does not move its elements when it grows at the end, so pointers handed out by
    // keep() stay valid. A vector would move the strings, and short ones hold their characters
    // inside themselves.
    std::deque<std::string> texts_;
};

TEST_F(Widgets, PictureWidgetGeometry) {
    CatchReports reports;
    const struct {
        const char* options;
        int32_t left, top, width, height;
        size_t reports;
    } cases[] = {
        {"-l 10 -t 8 -res webmark", 10, 8, 160, 30, 0},
        {"-w 40 -res webmark", 0, 0, 40, 30, 0},
        {"-l 3.9 -t -3.9", 3, -3, 0, 0, 0},
        {"-l 12 -w 30 -h 5", 12, 0, 30, 5, 0},
        {"-res nothere -w 7", 0, 0, 7, 0, 1},  // reported; the unmapped picture gives no size
        {"-l 1e20", 0, 0, 0, 0, 0},            // no integer to take
    };
    // Fractions are cut toward zero, so 3.9 gives 3 and -3.9 gives -3. The picture fills in only a
    // size that was not given: webmark is 160 by 30, and after -w 40 the widget is 40 by 30.
    for (const auto& c : cases) {
        // Cleared for each row, since the expected report count is for that row's command alone.
        reports.reports().clear();
        auto* pic = make<ZQ_Wid_Pic>(std::string("ZQ_Wid_Pic ") + c.options);
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->left, c.left) << c.options;
        EXPECT_EQ(pic->top, c.top) << c.options;
        EXPECT_EQ(pic->width, c.width) << c.options;
        EXPECT_EQ(pic->height, c.height) << c.options;
        EXPECT_EQ(reports.reports().size(), c.reports) << c.options;
        EXPECT_EQ(pic->visible, 1);
        EXPECT_EQ(pic->enabled, 1);
        EXPECT_EQ(pic->window, nullptr);
        // The command destroys the widget, so pic must not be used after this line.
        EXPECT_EQ(ZQ_command(keep("%o -delete"), pic), ZQ_OK);
    }
}

TEST_F(Widgets, QueriesThroughTheBaseClass) {
    auto* pic = make<ZQ_Wid_Pic>("ZQ_Wid_Pic -l 12 -w 30 -res webmark");
    // An option without a value is a query. The answers come back in option order with a space
    // between them, and the derived widget is reached here by its handle under the base class
    // name.
    const auto answer = checked("ZQ_Wid " + handleText(pic) + " -l -w -h -vis -enabled -win");
    EXPECT_EQ(answer.first, ZQ_OK);
    EXPECT_EQ(answer.second, "12 30 30 1 1 0x0");
    EXPECT_EQ(checked("ZQ_Wid_Pic " + handleText(pic) + " -res").second, "webmark");
    delete pic;
}

TEST_F(Widgets, WinAttachesDetachesAndRefusesDeadWindows) {
    PictureWin win(200, 100);
    auto* pic = make<ZQ_Wid_Pic>("ZQ_Wid_Pic -res webmark");
    // Only the address is kept: it must never be read through.
    auto* dead = new ZQ_Win(64, 64);
    // The address is saved as a number before the delete, because the value of a deleted pointer
    // may no longer be used in standard C++.
    const auto gone = reinterpret_cast<std::uintptr_t>(dead);
    delete dead;
    EXPECT_EQ(ZQ_command(keep("ZQ_Wid %o -win %o"), pic, &win), ZQ_OK);
    EXPECT_EQ(pic->window, &win);
    // An address with no living window behind it is not an error for the command: it returns ZQ_OK
    // and the widget stays with the window it had.
    EXPECT_EQ(ZQ_command(keep("ZQ_Wid %o -win %o"), pic, reinterpret_cast<void*>(gone)),
              ZQ_OK);  // a handle to nothing
    EXPECT_EQ(pic->window, &win);
    // The second -win has no value and reads back the window, which shows that 12345 changed
    // nothing. In the next command the value 0 does detach.
    EXPECT_EQ(checked("ZQ_Wid " + handleText(pic) + " -win 12345 -win").second, handleText(&win));
    EXPECT_EQ(checked("ZQ_Wid " + handleText(pic) + " -win 0 -win").second, "0x0");
    EXPECT_EQ(pic->window, nullptr);
    EXPECT_EQ(win.widgets.count, 0);

    EXPECT_EQ(ZQ_command(keep("ZQ_Wid %o -win %o"), pic, &win), ZQ_OK);
    // Deleting an attached widget has to take it out of the window's list and out of each grid
    // cell it was entered in, or the window would keep pointers to freed memory.
    EXPECT_EQ(ZQ_command(keep("%o -delete"), pic), ZQ_OK);
    EXPECT_EQ(win.widgets.count, 0);
    for (int i = 0; i < win.columns * win.rows; ++i) EXPECT_EQ(win.cells[i].count, 0);
}

TEST_F(Widgets, HidingRepaintsWhatLiesBelow) {
    PictureWin win(64, 64);
    const ZQ_Pix_A32 below{1, 2, 3, 255}, above{9, 8, 7, 255};
    Stamp lower({0, 0, 64, 64}, below), upper({10, 10, 20, 20}, above);
    win.attach(&lower);
    win.attach(&upper);
    // Painting everything first puts the upper stamp on the screen, so the later change at (15,
    // 15) can only come from the repaint that hiding causes.
    win.paint({0, 0, 64, 64}, win.screen);
    EXPECT_EQ(win.at(15, 15), above);
    // The repaint covers just the rectangle of the hidden widget, and the one attached earlier
    // shows through there.
    EXPECT_EQ(ZQ_command(keep("ZQ_Wid %o -vis 0"), &upper), ZQ_OK);
    ASSERT_EQ(win.repaints.size(), 1u);
    EXPECT_EQ(win.repaints[0].rect, (ZQ_Rect{10, 10, 20, 20}));
    EXPECT_EQ(win.at(15, 15), below);
    // The number is stored as given, not reduced to 0 or 1, and setting it asks for a repaint even
    // though the widget is hidden at this point.
    EXPECT_EQ(ZQ_command(keep("ZQ_Wid %o -enabled 7"), &upper), ZQ_OK);
    EXPECT_EQ(upper.enabled, 7);
    EXPECT_EQ(win.repaints.size(), 2u);
}

TEST_F(Widgets, ButtonRoutes) {
    PictureWin win(64, 64);
    auto* button = make<ZQ_Wid_Butt>("ZQ_Wid_Butt -l 0 -t 0 -w 40 -h 24 -res but");
    ASSERT_EQ(button->strip.frame_count, 2u);
    EXPECT_EQ(button->width, 40);
    win.attach(button);
    Proposal proposal;
    int datum = 0;

    // The value route proposes and waits for the owner.
    ZQ_command(keep("ZQ_Wid_Butt %o -var %o -dat %o"), button, &proposal, &datum);
    // The button is off, so the press proposes the opposite state, 1. Its own state stays off and
    // nothing is repainted until a -val arrives.
    button->press(5, 5);
    EXPECT_EQ(proposal.calls, 1);
    EXPECT_EQ(proposal.payload, 1u);
    EXPECT_EQ(proposal.kind, ZQ_KIND_INT);
    EXPECT_EQ(proposal.lastDatum, &datum);
    EXPECT_FALSE(button->state);
    EXPECT_TRUE(win.repaints.empty());

    // The owner answers with -val; the callback hears of real changes only.
    ZQ_command(keep("ZQ_Wid_Butt %o -var %o -com %o"), button, nullptr, &countCom);
    const struct {
        std::string value;
        bool state;
        int com;
        size_t repaints;
    } steps[] = {{"0.5", true, 1, 1}, {"1", true, 1, 1}, {"0", false, 2, 2}, {"xyz", false, 2, 2}};
    // A value other than zero means on, so 0.5 switches on and the following 1 changes nothing.
    // Text that is no number counts as zero, and the button is already off by then, so neither the
    // callback nor a repaint follows.
    for (const auto& s : steps) {
        float reported = -1;
        // The trailing -val is a query that writes the state as a float through the last argument.
        EXPECT_EQ(ZQ_command(keep("ZQ_Wid_Butt %o -val " + s.value + " -val"), button, &reported), ZQ_OK);
        EXPECT_EQ(button->state, s.state) << s.value;
        EXPECT_EQ(reported, s.state ? 1.0f : 0.0f);
        EXPECT_EQ(comCalls, s.com) << s.value;
        EXPECT_EQ(comDatum, &datum);
        EXPECT_EQ(win.repaints.size(), s.repaints) << s.value;
    }

    // Without a route a press toggles and repaints.
    ZQ_command(keep("ZQ_Wid_Butt %o -com %o"), button, nullptr);
    button->press(0, 0);
    EXPECT_TRUE(button->state);
    EXPECT_EQ(button->shown_frame, 1);
    button->press(0, 0);
    EXPECT_FALSE(button->state);
    // Two repaints came from the -val steps and one from each of the two presses.
    EXPECT_EQ(win.repaints.size(), 4u);
    delete button;
}

// The alpha values 128 and 127 lie on either side of the hit threshold, so a pixel counts as solid
// from 128 upward.
TEST_F(Widgets, HitReadsTheShownFrameAndStaysInTheStrip) {
    // Frame 0 claims the left half, frame 1 the right half; the widget is wider than the strip.
    const Strip strip(8, 8, 2, [](uint32_t f, int x, int) {
        const bool mine = f == 0 ? x < 4 : x >= 4;
        return ZQ_Pix_A32{0, 0, 0, uint8_t(mine ? 128 : 127)};
    });
    ZQ_Wid_Butt button;
    button.width = 20;
    button.height = 8;
    EXPECT_FALSE(button.hit(1, 1));  // no strip yet
    button.strip.map(strip.data());
    const struct {
        int32_t shown, x, y;
        bool hit;
    } cases[] = {{0, 1, 1, true},   {0, 5, 1, false}, {1, 5, 1, true}, {1, 1, 1, false},
                 {1, 12, 1, false}, {2, 5, 1, false}, {0, 1, 8, false}};
    // At x 12 the point is inside the widget, 20 wide, but outside the 8 pixel frame, and it
    // misses. A shown frame of 2 in a strip of two frames and a y equal to the frame height miss
    // as well.
    for (const auto& c : cases) {
        button.shown_frame = c.shown;
        EXPECT_EQ(button.hit(c.x, c.y), c.hit) << c.shown << ": " << c.x << "," << c.y;
    }
}

TEST_F(Widgets, EditorKnobMapping) {
    auto* knob = make<ZQ_Wid_Knob>("ZQ_Wid_Knob -res big -mn 20 -mx 20000");
    ASSERT_EQ(knob->strip.frame_count, 265u);
    EXPECT_EQ(knob->frame, 0);
    const struct {
        int32_t position;
        float value;
    } positions[] = {{0, 20.0f}, {1, 95.681816f}, {132, 10010.0f}, {264, 20000.0f}};
    // 265 frames make 264 steps over the range of 19980, about 75.68 each. Position 132 is half
    // way: 20 + 9990 = 10010.
    for (const auto& p : positions) EXPECT_FLOAT_EQ(knob->valueOf(p.position), p.value) << p.position;

    const struct {
        float value;
        int32_t position;
    } values[] = {{100, 1}, {15000, 197}, {10010, 132}, {20000, 264}, {19999, 263}, {30000, 396}, {0, 0}};
    // The way back cuts the fraction: (15000 - 20) / 75.68 is about 197.9 and gives 197. Positions
    // are not limited to the strip, so 30000 gives 396, while 0 gives about -0.26, which is cut to
    // 0.
    for (const auto& v : values) {
        float reported = 0;
        EXPECT_EQ(ZQ_command(keep("ZQ_Wid_Knob %o -val %f -val"), knob, double(v.value), &reported), ZQ_OK);
        EXPECT_EQ(knob->frame, v.position) << v.value;
        EXPECT_FLOAT_EQ(reported, knob->valueOf(v.position));
    }
    delete knob;

    // The range options keep the value, so their order matters.
    knob = make<ZQ_Wid_Knob>("ZQ_Wid_Knob -res big -mn 20");
    // With the maximum still at its default of 100, keeping the value 0 means (0 - 20) * 264 / 80
    // = -66. Raising the maximum to 20000 makes the same value -0.26 of a step, which becomes 0.
    EXPECT_EQ(knob->frame, -66);
    ZQ_command(keep("ZQ_Wid_Knob %o -mx 20000"), knob);
    EXPECT_EQ(knob->frame, 0);
    // Equal ends leave a range of zero, which cannot be divided by, so the position is 0 whatever
    // value is given.
    ZQ_command(keep("ZQ_Wid_Knob %o -mn 5 -mx 5 -val 19"), knob);
    EXPECT_EQ(knob->frame, 0);
    delete knob;

    // Without -res there are no positions to move to.
    knob = make<ZQ_Wid_Knob>("ZQ_Wid_Knob -val 50 -mx 10");
    EXPECT_EQ(knob->frame, 0);
    EXPECT_EQ(knob->max, 10.0f);
    delete knob;
}

// A drag stores the value of a position and the application sends it back with -val; the console
// gives the same value as its "%f" text. Either way every position of the editor's knob comes back.
TEST_F(Widgets, EditorKnobPositionSurvivesItsValueRoundTrip) {
    auto* knob = make<ZQ_Wid_Knob>("ZQ_Wid_Knob -res big -mn 20 -mx 20000");
    ASSERT_EQ(knob->strip.frame_count, 265u);
    for (int32_t position = 0; position < 265; ++position) {
        const float value = knob->valueOf(position);
        // Going back to position 0 first makes sure that a -val without effect cannot pass by
        // leaving the knob where the previous check put it.
        ZQ_command(keep("ZQ_Wid_Knob %o -val 0"), knob);
        // Positions are found by cutting the fraction, so a value that rounding left slightly too
        // low would land one position short. The loop goes through the whole strip to catch that.
        ZQ_command(keep("ZQ_Wid_Knob %o -val %f"), knob, double(value));
        EXPECT_EQ(knob->frame, position) << "value " << value;

        char text[64];
        // The text keeps six decimals, so it can differ slightly from the float, and it is read as
        // part of the command instead of arriving as an argument.
        std::snprintf(text, sizeof text, "%f", value);
        ZQ_command(keep("ZQ_Wid_Knob %o -val 0"), knob);
        ZQ_command(keep(std::string("ZQ_Wid_Knob %o -val ") + text), knob);
        EXPECT_EQ(knob->frame, position) << "text " << text;
    }
    delete knob;
}

TEST_F(Widgets, KnobRangeChangeKeepsTheValue) {
    const Strip strip(4, 4, 101, opaque);
    ZQ_Wid_Knob knob;
    knob.strip.map(strip.data());
    // The strip is mapped directly here and not through -res, so the name is filled in by hand.
    ZQ_copy_text(knob.res, "strip");
    knob.moveTo(50);
    EXPECT_EQ(knob.frame, 50);
    float reported = 0;
    ZQ_command(keep("ZQ_Wid_Knob %o -mx 200 -val"), &knob, &reported);
    // With 101 frames over 0 to 100, position 50 has the value 50. Over 0 to 200 that value lies
    // at 50 * 100 / 200 = 25.
    EXPECT_EQ(knob.frame, 25);
    EXPECT_EQ(reported, 50.0f);

    // A strip of one frame has one value, min.
    const Strip single(4, 4, 1, opaque);
    knob.strip.map(single.data());
    // There are no steps between frames here, so the step size would be a division by zero.
    EXPECT_EQ(knob.valueOf(0), 0.0f);
}

TEST_F(Widgets, KnobDragRule) {
    const Strip strip(4, 4, 265, opaque);
    const struct {
        int32_t start;
        std::vector<std::pair<int32_t, int32_t>> moves;  // from a press at (10, 10)
        std::vector<int32_t> frames;
    } cases[] = {
        {132, {{20, 6}}, {146}},
        {132, {{15, 15}}, {132}},
        {200, {{10, -290}, {10, -289}}, {264, 263}},
        {3, {{0, 10}, {1, 10}, {1, 30}}, {0, 1, 0}},
    };
    // Moving right or up raises the position by one per pixel: from (10, 10) to (20, 6) is 10 + 4,
    // so 132 becomes 146. Each move counts from the previous point and from the already limited
    // position. After 300 pixels up stop at 264, one pixel down gives 263 at once.
    for (const auto& c : cases) {
        ZQ_Wid_Knob knob;
        knob.strip.map(strip.data());
        knob.frame = c.start;
        knob.press(10, 10);
        for (size_t i = 0; i < c.moves.size(); ++i) {
            knob.drag(c.moves[i].first, c.moves[i].second);
            EXPECT_EQ(knob.frame, c.frames[i]) << c.start << " move " << i;
        }
    }
}

TEST_F(Widgets, KnobRoutes) {
    PictureWin win(64, 64);
    const Strip strip(16, 16, 11, opaque);
    ZQ_Wid_Knob knob;
    knob.strip.map(strip.data());
    ZQ_copy_text(knob.res, "strip");
    knob.width = knob.height = 16;
    int datum = 0;
    // Options work from left to right, so the callback and its datum are in place before -val
    // runs.
    ZQ_command(keep("ZQ_Wid_Knob %o -com %o -dat %o -val 50"), &knob, &countCom, &datum);
    EXPECT_EQ(comCalls, 0);  // detached: no repaint, no callback
    EXPECT_EQ(knob.frame, 5);

    win.attach(&knob);
    const struct {
        const char* value;
        int32_t frame;
        int com;
    } steps[] = {{"50", 5, 1}, {"50", 5, 2}, {"150", 15, 2}, {"100", 10, 3}};
    // Unlike the button, the knob calls back and repaints even when the same value is sent again.
    // The value 150 lies past the last position, 10: the frame is stored as 15, but neither a
    // callback nor a repaint follows.
    for (const auto& s : steps) {
        ZQ_command(keep(std::string("ZQ_Wid_Knob %o -val ") + s.value), &knob);
        EXPECT_EQ(knob.frame, s.frame) << s.value;
        EXPECT_EQ(comCalls, s.com) << s.value;
    }
    EXPECT_EQ(comDatum, &datum);
    EXPECT_EQ(win.repaints.size(), 3u);

    // The value route proposes the value of the new position and does not repaint.
    Proposal proposal;
    ZQ_command(keep("ZQ_Wid_Knob %o -var %o -com %o"), &knob, &proposal, nullptr);
    knob.press(0, 0);
    // The knob stands at 10 after the last step, and three pixels down bring it to 7, which is
    // worth 70 on the range of 0 to 100. The position moves at once, unlike the button's state,
    // which waits for the owner.
    knob.drag(0, 3);
    EXPECT_EQ(knob.frame, 7);
    EXPECT_EQ(proposal.calls, 1);
    EXPECT_EQ(proposal.kind, ZQ_KIND_FLOAT);
    EXPECT_EQ(proposal.length, -1);
    EXPECT_FLOAT_EQ(proposal.asFloat(), 70.0f);
    EXPECT_EQ(proposal.lastDatum, &datum);
    EXPECT_EQ(win.repaints.size(), 3u);
}

TEST_F(Widgets, ConsoleMayNotGiveRoutinesOrPointers) {
    auto* button = make<ZQ_Wid_Butt>("ZQ_Wid_Butt");
    auto* knob = make<ZQ_Wid_Knob>("ZQ_Wid_Knob");
    const struct {
        std::string command;
        ZQ_result code;
    } cases[] = {
        {"ZQ_Wid_Butt " + handleText(button) + " -com 0x1234", ZQ_ERROR_COMMAND_NOT_PARAM},
        {"ZQ_Wid_Butt " + handleText(button) + " -var 0x1234", ZQ_ERROR_COMMAND_NOT_PARAM},
        {"ZQ_Wid_Butt " + handleText(button) + " -dat 0", ZQ_ERROR_COMMAND_NOT_PARAM},
        {"ZQ_Wid_Knob " + handleText(knob) + " -com 0x1234", ZQ_ERROR_COMMAND_NOT_PARAM},
        {"ZQ_Wid_Knob " + handleText(knob) + " -var 0x1234", ZQ_ERROR_COMMAND_NOT_PARAM},
        {"ZQ_Wid_Knob " + handleText(knob) + " -res 12", ZQ_ERROR_COMMAND_NOT_PARAM},
        {"ZQ_Wid_Knob " + handleText(knob) + " -com -var -dat", ZQ_OK},  // queries are fine
    };
    // The refusal does not depend on the value, as even -dat 0 is turned down. For -res the number
    // 12 is refused because a name is expected, and the check after the loop shows that res stayed
    // null.
    for (const auto& c : cases) {
        const auto answer = checked(c.command);
        EXPECT_EQ(answer.first, c.code) << c.command;
        if (c.code == ZQ_OK) {
            EXPECT_EQ(answer.second, "0x0 0x0 0x0");
        }
    }
    // Run once more because console holds only the output of the latest command, which in the loop
    // was the successful query.
    checked("ZQ_Wid_Butt " + handleText(button) + " -com 0x1234");
    EXPECT_NE(console.find("param 'com' is set by program code only"), std::string::npos) << console;
    EXPECT_EQ(button->com, nullptr);
    EXPECT_EQ(button->var, nullptr);
    EXPECT_EQ(knob->com, nullptr);
    EXPECT_EQ(knob->res, nullptr);
    delete button;
    delete knob;
}

}  // namespace
