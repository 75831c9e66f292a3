// The frame window's portable part: grid, attaching, hit testing, cell composition, painting order,
// the paint lock and the mouse rules.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <typeinfo>
#include <utility>

#include "ZQ/Wid/Butt.h"
#include "ZQ/Wid/Knob.h"
#include "ZQ/Wid/Pic.h"
#include "tests/win/WinFixture.h"

namespace {

using namespace wintest;

// The cells (as r * columns + c) in whose lists `widget` appears.
std::vector<int> cellsOf(const ZQ_Win& win, const ZQ_Wid* widget) {
    // Filled in ascending cell order, so a result can be compared with a literal list of cell
    // numbers.
    std::vector<int> found;
    for (int i = 0; i < win.columns * win.rows; ++i) {
        int entries = 0;
        // Head and tail are fixed end pieces of the chain with no owner to look at, so the walk
        // starts after the one and stops at the other; an empty cell gives no steps.
        for (const ZQ_Chain_Item* item = win.cells[i].head.next; item != &win.cells[i].tail;
             item = item->next)
            if (item->owner == widget) ++entries;
        // A second entry of the same widget in one cell is a failure in itself, even where the
        // list of cells comes out right.
        EXPECT_LE(entries, 1) << "cell " << i;
        if (entries) found.push_back(i);
    }
    return found;
}

// Cells are 64 pixels square and a partly covered one counts in full: 200 rows of pixels need 4
// cells (3 * 64 = 192), 65 columns need 2, while exactly 64 stay at 1.
TEST(Win, GridSize) {
    const struct {
        int32_t width, height, columns, rows;
    } cases[] = {{320, 200, 5, 4}, {64, 64, 1, 1}, {65, 64, 2, 1}, {1, 129, 1, 3}};
    for (const auto& c : cases) {
        const ZQ_Win win(c.width, c.height);
        EXPECT_EQ(win.columns, c.columns) << c.width;
        EXPECT_EQ(win.rows, c.rows) << c.height;
        // The two working pictures have the size of one cell, whatever the size of the window,
        // since a paint composes cell by cell.
        EXPECT_EQ(win.back_buffer.width, 64);
        EXPECT_EQ(win.scratch.height, 64);
    }
}

// Right and bottom edges are exclusive: 64 to 128 fills column 1 without touching column 2. The
// rectangle 100,60 to 140,70 meets columns 1 and 2 in rows 0 and 1, hence cells 1, 2 and 5 + 1, 5
// + 2.
TEST(Win, AttachEntersTheCellsTheRectangleMeets) {
    const struct {
        ZQ_Rect rect;
        std::vector<int> cells;  // of a 320 x 200 window: 5 columns, 4 rows
    } cases[] = {
        {{60, 0, 70, 10}, {0, 1}},
        {{64, 0, 128, 64}, {1}},
        {{100, 60, 140, 70}, {1, 2, 6, 7}},
        {{300, 190, 400, 300}, {14, 19}},  // limited to the grid
        {{-100, -100, -70, -70}, {}},
        {{0, 0, 320, 200}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
    };
    for (const auto& c : cases) {
        ZQ_Win win(320, 200);
        Stamp widget(c.rect, {});
        // Attaching succeeds even for a rectangle wholly off the grid; the widget then belongs to
        // the window with no cell entries.
        ASSERT_TRUE(win.attach(&widget));
        EXPECT_EQ(widget.window, &win);
        EXPECT_EQ(cellsOf(win, &widget), c.cells) << c.rect.left << "," << c.rect.top;
        EXPECT_EQ(widget.cellEntryCount, static_cast<int32_t>(c.cells.size()));
        win.detach(&widget);
        EXPECT_EQ(widget.window, nullptr);
        EXPECT_TRUE(cellsOf(win, &widget).empty());
        EXPECT_EQ(win.widgets.count, 0);
    }
}

TEST(Win, AttachingAgainFollowsTheNewRectangleWithoutDoubles) {
    ZQ_Win win(320, 200);
    Stamp moved({0, 0, 10, 10}, {}), other({0, 0, 10, 10}, {});
    win.attach(&moved);
    win.attach(&other);
    // The width stays 10, so the widget now spans 70 to 80, which lies in column 1.
    moved.left = 70;
    EXPECT_EQ(cellsOf(win, &moved), std::vector<int>{0});  // moving alone keeps the old cells
    win.attach(&moved);
    EXPECT_EQ(cellsOf(win, &moved), std::vector<int>{1});
    EXPECT_EQ(win.widgets.count, 2);
    // Attaching again also moves the widget to the end of the window's list, and so above the
    // widgets attached before it.
    EXPECT_EQ(win.widgets.tail.prev->owner, &moved);  // now the last attached
}

TEST(Win, DestructionDetachesAndForgetsTheWindow) {
    Stamp widget({0, 0, 10, 10}, {});
    // Keeps just the address, which can still be asked about once the window itself is gone.
    const void* handle;
    {
        // The inner scope ends the window before the widget, the reverse of the usual order, so
        // the window's destructor has to undo the attachment.
        ZQ_Win win(64, 64);
        handle = &win;
        win.attach(&widget);
        EXPECT_TRUE(ZQ_Win::isLive(handle));
    }
    EXPECT_FALSE(ZQ_Win::isLive(handle));
    EXPECT_EQ(widget.window, nullptr);
    EXPECT_EQ(widget.cellEntryCount, 0);
}

// The rectangles overlap from 30 to 50. At (40, 40) the later attached widget wins, and hiding it
// uncovers the lower one. Points off the grid give null: x = 400 would be column 6, where the
// columns end at 4.
TEST(Win, HitTakesTheTopmostVisibleClaim) {
    ZQ_Win win(320, 200);
    Stamp lower({10, 10, 50, 50}, {}), upper({30, 30, 90, 90}, {});
    win.attach(&lower);
    win.attach(&upper);
    const struct {
        int32_t x, y;
        int upperVisible;
        ZQ_Wid* expected;
    } cases[] = {
        {40, 40, 1, &upper}, {40, 40, 0, &lower},  {15, 15, 1, &lower},   {80, 80, 1, &upper},
        {5, 5, 1, nullptr},  {-1, 40, 1, nullptr}, {400, 40, 1, nullptr},
    };
    for (const auto& c : cases) {
        upper.visible = c.upperVisible;
        EXPECT_EQ(win.hit(c.x, c.y), c.expected) << c.x << "," << c.y << " visible " << c.upperVisible;
    }
}

TEST(Win, LaterWidgetsArePaintedOnTop) {
    PictureWin win(128, 64);
    // Channels are written in the order blue, green, red, alpha.
    const ZQ_Pix_A32 red{0, 0, 255, 255}, blue{255, 0, 0, 255};
    // The overlap from 60 to 80 straddles the cell border at 64, so the stacking order is checked
    // in two cells: x = 60 in the first, x = 70 in the second.
    Stamp lower({0, 0, 80, 64}, red), upper({60, 0, 128, 64}, blue);
    win.attach(&lower);
    win.attach(&upper);
    ASSERT_TRUE(win.paint({0, 0, 128, 64}, win.screen));
    EXPECT_EQ(win.at(59, 5), red);
    EXPECT_EQ(win.at(60, 5), blue);
    EXPECT_EQ(win.at(70, 5), blue);
}

// Hovering multiplies alpha by 3/2 if the result fits: 100 becomes 150, 170 becomes 255. From 171
// on (256) alpha stays and the colours are multiplied instead, capped at 255: 200 becomes 255, 100
// becomes 150. Disabling takes 2/5 of alpha, rounded down: 255 becomes 102 and 7 becomes 2.
TEST(Win, HighlightAndFadeArithmetic) {
    const struct {
        ZQ_Pix_A32 drawn;
        bool hovered;
        int32_t enabled;
        ZQ_Pix_A32 scratch;  // the pixel after the factor, before blending
    } cases[] = {
        {{10, 20, 30, 100}, true, 1, {10, 20, 30, 150}}, {{200, 100, 0, 200}, true, 1, {255, 150, 0, 200}},
        {{40, 50, 60, 170}, true, 1, {40, 50, 60, 255}},  // 255 still fits
        {{40, 50, 60, 171}, true, 1, {60, 75, 90, 171}}, {{10, 20, 30, 255}, false, 0, {10, 20, 30, 102}},
        {{10, 20, 30, 200}, true, 0, {10, 20, 30, 80}},  // disabled wins over hovered
        {{10, 20, 30, 7}, false, 0, {10, 20, 30, 2}},
    };
    for (const auto& c : cases) {
        PictureWin win(64, 64);
        Stamp background({0, 0, 64, 64}, {0, 0, 0, 255}), control({8, 8, 16, 16}, c.drawn);
        win.attach(&background);
        win.attach(&control);
        control.enabled = c.enabled;
        // Set directly, not through mouseMove, so that the paint below is the first one and the
        // disabled case can be hovered too.
        win.hovered = c.hovered ? &control : nullptr;
        ASSERT_TRUE(win.paint({0, 0, 64, 64}, win.screen));
        // The scratch picture keeps what the last composed widget left in it, which is the control
        // because it was attached last. The window is a single cell, so scratch and window
        // coordinates agree.
        EXPECT_EQ(win.scratch.row(10)[10], c.scratch) << int(c.drawn.a);
        ZQ_Pix_A32 expected{0, 0, 0, 255};
        ZQ_blend_pixel(expected, c.scratch);
        EXPECT_EQ(win.at(10, 10), expected) << int(c.drawn.a);
        // One pixel left of the control, where neither factor nor blending may reach.
        EXPECT_EQ(win.at(7, 10), (ZQ_Pix_A32{0, 0, 0, 255}));
    }
}

// Rows run from the bottom up, columns from left to right. Areas are in window coordinates, cut to
// the cell and to the grid; an area that meets no cell still returns true, with no visits.
TEST(Win, PaintVisitsCellsFromTheLastRowAndClipsTheArea) {
    ZQ_Win win(320, 200);
    using Visit = std::pair<ZQ_Rect, std::pair<int, int>>;
    std::vector<Visit> visits;
    // Captures nothing; the list to fill travels through the context pointer.
    const auto record = [](void* context, const ZQ_Rect& area, const ZQ_Pic_Base<ZQ_Pix_A32>&, int32_t c,
                           int32_t r) {
        static_cast<std::vector<Visit>*>(context)->push_back({area, {c, r}});
    };
    const struct {
        ZQ_Rect area;
        std::vector<Visit> expected;
    } cases[] = {
        {{0, 0, 0, 0}, {}},
        {{10, 60, 70, 130},
         {{{10, 128, 64, 130}, {0, 2}},
          {{64, 128, 70, 130}, {1, 2}},
          {{10, 64, 64, 128}, {0, 1}},
          {{64, 64, 70, 128}, {1, 1}},
          {{10, 60, 64, 64}, {0, 0}},
          {{64, 60, 70, 64}, {1, 0}}}},
        // The grid's last row reaches below the window; the target clips it.
        {{-50, 190, 10, 400}, {{{0, 192, 10, 256}, {0, 3}}, {{0, 190, 10, 192}, {0, 2}}}},
        {{330, 0, 400, 10}, {}},
    };
    for (const auto& c : cases) {
        visits.clear();
        EXPECT_TRUE(win.paint(c.area, record, &visits));
        EXPECT_EQ(visits, c.expected) << c.area.left << "," << c.area.top;
    }
}

TEST(Win, PaintThatCannotGetTheLockIsSkipped) {
    // The last argument is how long a paint waits for the lock before it gives up.
    ZQ_Win win(64, 64, std::chrono::milliseconds(30));
    Stamp widget({0, 0, 64, 64}, {});
    win.attach(&widget);
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> first{true};
    widget.onDraw = [&] {
        // Blocks the first draw alone. Later paints pass straight through; a second set_value on
        // the same promise would throw.
        if (!first.exchange(false)) return;
        entered.set_value();
        released.wait();
    };
    // The launch policy matters: a deferred call would not start before get, and the wait for
    // `entered` below would last forever.
    std::future<bool> holder = std::async(std::launch::async, [&] {
        return win.paint({0, 0, 64, 64}, nullptr, nullptr);
    });
    entered.get_future().wait();  // the other paint holds the lock inside draw

    int presented = 0;
    const auto count = [](void* n, const ZQ_Rect&, const ZQ_Pic_Base<ZQ_Pix_A32>&, int32_t, int32_t) {
        ++*static_cast<int*>(n);
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(win.paint({0, 0, 64, 64}, count, &presented));
    // The refused paint must have waited its full time, not returned at the first failed try.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_EQ(presented, 0);
    // Must come before holder.get(), which would otherwise wait for a paint that is itself waiting
    // for this release.
    release.set_value();
    EXPECT_TRUE(holder.get());
    EXPECT_TRUE(win.paint({0, 0, 64, 64}, count, &presented));
    // The 64 x 64 window is one cell, so one paint presents once.
    EXPECT_EQ(presented, 1);
}

// A window with a background picture, a button and a knob, both opaque 16 x 16.
class Mouse : public testing::Test {
protected:
    Mouse() : buttonStrip(16, 16, 2, opaque), knobStrip(16, 16, 20, opaque) {
        background.width = 320;
        background.height = 200;
        button.strip.map(buttonStrip.data());
        button.left = button.top = 10;
        button.width = button.height = 16;
        knob.strip.map(knobStrip.data());
        ZQ_copy_text(knob.res, "strip");
        knob.left = 40;
        knob.top = 10;
        knob.width = knob.height = 16;
        knob.frame = 5;
        // The background goes first, which puts the button and the knob above it.
        win.attach(&background);
        win.attach(&button);
        win.attach(&knob);
    }

    // Members are destroyed in reverse order: the widgets go first, while the window they are
    // attached to and the strips still exist.
    PictureWin win{320, 200};
    Strip buttonStrip, knobStrip;
    ZQ_Wid_Pic background;
    ZQ_Wid_Butt button;
    ZQ_Wid_Knob knob;
};

TEST_F(Mouse, BackgroundIsNeverHoveredNorCaptured) {
    win.mouseMove(100, 100);
    EXPECT_EQ(win.hovered, nullptr);
    // A press that captures nothing starts no drag, so the move that follows counts as plain
    // hovering although the button is down.
    win.buttonDown(100, 100);
    EXPECT_EQ(win.captured, nullptr);
    win.mouseMove(45, 15);  // onto the knob: hovering, not dragging
    EXPECT_EQ(knob.frame, 5);
    EXPECT_EQ(win.hovered, &knob);
    EXPECT_EQ(win.captured, nullptr);
}

TEST_F(Mouse, MovingFromButtonToKnobRepaintsBothInOrder) {
    win.mouseMove(12, 12);
    win.mouseMove(12, 13);  // same widget: nothing to repaint
    win.mouseMove(42, 12);
    win.mouseMove(100, 100);
    const ZQ_Rect buttonRect{10, 10, 26, 26}, knobRect{40, 10, 56, 26};
    // One repaint for entering the button, none for moving within it, two for changing over to the
    // knob, one for leaving the knob.
    ASSERT_EQ(win.repaints.size(), 4u);
    EXPECT_EQ(win.repaints[0].rect, buttonRect);
    EXPECT_EQ(win.repaints[0].hoveredThen, &button);
    EXPECT_EQ(win.repaints[1].rect, buttonRect);  // now plain: the knob is hovered already
    EXPECT_EQ(win.repaints[1].hoveredThen, &knob);
    EXPECT_EQ(win.repaints[2].rect, knobRect);
    EXPECT_EQ(win.repaints[3].rect, knobRect);
    EXPECT_EQ(win.repaints[3].hoveredThen, nullptr);
}

// Each move turns the knob by its distance from the previous point, right and up counting
// positive, limited to frames 0 to 19. From 42 to 45 gives 5 + 3 = 8; at -60 it stops at 0, and
// one pixel back gives 1 at once, because the overshoot is not remembered.
TEST_F(Mouse, DragsContinueOutsideUntilRelease) {
    win.mouseMove(42, 12);
    win.buttonDown(42, 12);
    ASSERT_EQ(win.captured, &knob);
    const struct {
        int32_t x, y, frame;
    } moves[] = {{45, 12, 8}, {-60, 12, 0}, {-59, 12, 1}, {500, -400, 19}, {500, -399, 18}};
    for (const auto& m : moves) {
        win.mouseMove(m.x, m.y);
        EXPECT_EQ(knob.frame, m.frame) << m.x << "," << m.y;
    }
    win.mouseLeft(true);  // the button is still held
    EXPECT_EQ(win.captured, &knob);
    win.mouseLeft(false);
    EXPECT_EQ(win.captured, nullptr);
    EXPECT_EQ(win.hovered, &knob);  // leaving keeps the hover
    // With the capture gone, a far move no longer turns the knob, which stays at 18.
    win.mouseMove(500, -500);
    EXPECT_EQ(knob.frame, 18);
}

TEST_F(Mouse, DisabledHoveredButtonIgnoresThePress) {
    win.mouseMove(12, 12);
    button.enabled = 0;
    win.buttonDown(12, 12);
    EXPECT_EQ(win.captured, nullptr);
    EXPECT_FALSE(button.state);
    button.enabled = 1;
    // No mouseMove comes between enabling and this press; the earlier ignored press leaves nothing
    // behind that would block it.
    win.buttonDown(12, 12);
    win.buttonUp();
    EXPECT_TRUE(button.state);
    EXPECT_EQ(win.captured, nullptr);
}

// Lighting up and pressing belong to the button and the knob themselves, not to classes made from them.
class DerivedKnob : public ZQ_Wid_Knob {};
// Adds nothing, so it differs from its base in its dynamic type alone; a dynamic_cast to the base
// would accept it.
class DerivedButt : public ZQ_Wid_Butt {};

TEST_F(Mouse, OnlyTheControlClassesThemselvesAreHoveredAndPressed) {
    DerivedKnob derivedKnob;
    DerivedButt derivedButton;
    derivedKnob.strip.map(knobStrip.data());
    derivedKnob.frame = 5;
    derivedButton.strip.map(buttonStrip.data());
    const struct {
        ZQ_Wid_Strip* widget;
        bool control;
    } cases[] = {{&button, true}, {&knob, true}, {&derivedKnob, false}, {&derivedButton, false}};
    for (const auto& c : cases) {
        if (!c.control) {
            c.widget->left = c.widget->top = 100;
            c.widget->width = c.widget->height = 16;
            // The fixture has attached the plain controls already; the derived ones share one
            // place at (100, 100) and are detached at the end of their round.
            win.attach(c.widget);
        }
        const int32_t x = c.widget->left + 2, y = c.widget->top + 2;
        // Hit testing does find the derived widgets, so it is the hover and press rules that turn
        // them down.
        ASSERT_EQ(win.hit(x, y), c.widget);
        win.mouseMove(x, y);
        EXPECT_EQ(win.hovered == c.widget, c.control) << typeid(*c.widget).name();
        win.buttonDown(x, y);
        EXPECT_EQ(win.captured == c.widget, c.control) << typeid(*c.widget).name();
        win.buttonUp();
        win.mouseMove(150, 150);  // onto the background
        if (!c.control) win.detach(c.widget);
    }
}

TEST_F(Mouse, DeletedWidgetLeavesTheMouseState) {
    // On the heap, so that it can be destroyed while hovered and captured at once.
    auto* doomed = new ZQ_Wid_Butt;
    doomed->strip.map(buttonStrip.data());
    doomed->left = doomed->top = 100;
    doomed->width = doomed->height = 16;
    win.attach(doomed);
    win.mouseMove(105, 105);
    win.buttonDown(105, 105);
    ASSERT_EQ(win.captured, doomed);
    delete doomed;
    EXPECT_EQ(win.hovered, nullptr);
    EXPECT_EQ(win.captured, nullptr);
    // With a stale captured pointer, these calls would reach into the deleted widget.
    win.mouseMove(106, 106);
    win.buttonUp();
    EXPECT_EQ(win.hit(105, 105), &background);
}

}  // namespace
