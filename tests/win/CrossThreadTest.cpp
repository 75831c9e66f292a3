// A host's thread sets the controls by command, as a parameter reaction does, and so repaints them
// while the window's thread paints. Painting reads each control's state while the other thread writes
// it; the ThreadSanitizer build reports any access the two threads do not agree on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ZQ/Core/Interpreter.h"
#include "ZQ/Pic/Pic.h"
#include "ZQ/Wid/Butt.h"
#include "ZQ/Wid/Knob.h"
#include "ZQ/Win/Win.h"
#include "tests/win/WinFixture.h"

namespace {

// The commands live as long as the program: the interpreter writes into them.
char cMakeButton[] = "ZQ_Wid_Butt -l 0 -t 0 -w 40 -h 24 -res but";
char cMakeKnob[] = "ZQ_Wid_Knob -l 64 -t 0 -w 64 -h 64 -res big -mn 20 -mx 20000";
char cAttach[] = "ZQ_Wid %o -win %o";
char cButtonState[] = "ZQ_Wid_Butt %o -val %i";
char cKnobValue[] = "ZQ_Wid_Knob %o -val %f";
char cEnabled[] = "ZQ_Wid %o -enabled %i";

constexpr int32_t kWidth = 128, kHeight = 64;
constexpr int kChanges = 2000;

// Stands in for the platform window: a repaint, from whichever thread, lands in `screen` at once.
class ScreenWin : public ZQ_Win {
public:
    ScreenWin() : ZQ_Win(kWidth, kHeight) { screen.create(kWidth, kHeight); }
    void repaint(const ZQ_Rect& rect) override { EXPECT_TRUE(paint(rect, screen)); }
    void repaintAll() { repaint({0, 0, kWidth, kHeight}); }

    ZQ_Pic<ZQ_Pix_A32> screen;
};

// The window and its two controls, made and attached as the editor makes its own.
struct Controls {
    ScreenWin win;
    // Opaque below everything, so that a paint leaves no trace of the ones before it.
    wintest::Stamp background{{0, 0, kWidth, kHeight}, {40, 80, 120, 255}};
    ZQ_Wid_Butt* button = nullptr;
    ZQ_Wid_Knob* knob = nullptr;

    Controls() {
        win.attach(&background);
        EXPECT_EQ(ZQ_command(cMakeButton, &button), ZQ_OK);
        EXPECT_EQ(ZQ_command(cMakeKnob, &knob), ZQ_OK);
        EXPECT_EQ(ZQ_command(cAttach, button, &win), ZQ_OK);
        EXPECT_EQ(ZQ_command(cAttach, knob, &win), ZQ_OK);
    }
    ~Controls() {
        delete button;
        delete knob;
    }
    // Change `i` of the host's sequence.
    void change(int i) {
        ZQ_command(cButtonState, button, i % 2);
        ZQ_command(cKnobValue, knob, double(20 + (i * 37) % 19980));
        ZQ_command(cEnabled, knob, int(i % 3 != 0));
    }
};

bool samePixels(const ZQ_Pic<ZQ_Pix_A32>& a, const ZQ_Pic<ZQ_Pix_A32>& b) {
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            if (a.row(y)[x].word() != b.row(y)[x].word()) return false;
    return true;
}

}  // namespace

TEST(Win, ControlsSetOnAnotherThreadWhileTheWindowPaintsEndAsSet) {
    Controls painted;
    ASSERT_NE(painted.button, nullptr);
    ASSERT_NE(painted.knob, nullptr);

    std::atomic<bool> done{false};
    std::thread host([&] {
        for (int i = 0; i < kChanges; ++i) painted.change(i);
        done = true;
    });
    // The window's thread paints the whole area on until the host has finished, at least a few times,
    // with pauses as between expose events: a paint that waits past the time-out would be skipped.
    for (int paints = 0; paints < 20 || !done; ++paints) {
        painted.win.repaintAll();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    host.join();

    // Without painting again, the screen shows what the last change set (each change repainted its
    // control), as a window that only ever saw that change shows it.
    Controls settled;
    settled.change(kChanges - 1);
    settled.win.repaintAll();
    EXPECT_TRUE(painted.button->state == settled.button->state);
    EXPECT_EQ(int32_t(painted.knob->frame), int32_t(settled.knob->frame));
    EXPECT_TRUE(samePixels(painted.win.screen, settled.win.screen));
}
