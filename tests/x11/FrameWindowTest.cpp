// The frame window in a real X server: what it shows is exactly the headless composition, real
// pointer events (XTest) hover and drag the knob, and opening, closing and losing the parent or the
// server neither leak, crash nor hang.
#include <dirent.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "ZQ/Wid/Butt.h"
#include "ZQ/Wid/Knob.h"
#include "ZQ/Wid/Pic.h"
#include "ZQ/Win/X11.h"
#include "tests/x11/XvfbFixture.h"

// Last: it brings Xlib, whose macros (None, Bool, ...) would clash with the headers above.
#include "tests/x11/ScreenSupport.h"

namespace {

constexpr int32_t kWidth = 200, kHeight = 236;  // the editor's area
constexpr int32_t kKnobLeft = 66, kKnobTop = 126;
constexpr int32_t kStartFrame = 100;
constexpr auto kPatience = std::chrono::seconds(2);

using x11test::pause;
using x11test::within;

int entriesIn(const char* folder) {
    DIR* dir = ::opendir(folder);
    if (!dir) return -1;
    int n = 0;
    while (::readdir(dir)) ++n;
    ::closedir(dir);
    return n;
}

// The editor's background and its large knob, from the product's art.
struct Scene {
    ZQ_Wid_Pic background;
    ZQ_Wid_Knob knob;
    std::atomic<int32_t> shownFrame{-1};  // what the knob last reported, on the window's thread

    explicit Scene(int32_t frame = kStartFrame) {
        // The background tile, repeated over the whole area.
        background.picture.map(ZQ_resource("bgnd"));
        background.width = kWidth;
        background.height = kHeight;
        knob.strip.map(ZQ_resource("big"));
        knob.left = kKnobLeft;
        knob.top = kKnobTop;
        knob.width = knob.strip.width;
        knob.height = knob.strip.height;
        knob.frame = frame;
        knob.com = &reportFrame;
        knob.dat = this;
    }
    void attachTo(ZQ_Win& win) {
        win.attach(&background);
        win.attach(&knob);
    }
    int32_t centreX() const { return knob.left + knob.width / 2; }
    int32_t centreY() const { return knob.top + knob.height / 2; }

    static void reportFrame(void* datum) {
        auto* scene = static_cast<Scene*>(datum);
        scene->shownFrame = scene->knob.frame.load();
    }
};

// What the window must show: the same widgets in a window without a display that receives the same
// paints and mouse operations. The back buffer is not cleared between cells and the background tile
// is not quite opaque everywhere, so only the same sequence of paints gives the same pixels.
class Mirror : public ZQ_Win {
public:
    Mirror() : ZQ_Win(kWidth, kHeight) {
        screen.create(kWidth, kHeight);
        scene.attachTo(*this);
    }
    void repaint(const ZQ_Rect& rect) override { paint(rect.intersect({0, 0, width, height}), screen); }
    void repaintAll() { repaint({0, 0, width, height}); }

    Scene scene;
    ZQ_Pic<ZQ_Pix_A32> screen;
};

class FrameWindow : public x11test::ServerSuite {
protected:
    void SetUp() override {
        X11TEST_REQUIRE_SERVER(serverUp, server);
        host = XOpenDisplay(nullptr);
        ASSERT_NE(host, nullptr) << std::getenv("DISPLAY") << " errno " << errno;
        int event, error, major, minor;
        ASSERT_TRUE(XTestQueryExtension(host, &event, &error, &major, &minor));
        // The host's editor frame: a top-level window of the editor's size at the screen's origin.
        parent = x11test::mappedWindow(host, kWidth, kHeight);
        ASSERT_NE(parent, 0u);
        // Start every test with the pointer away from the window, so the first move is a real one.
        pointerTo(kWidth + 100, kHeight + 100);
        ASSERT_EQ(scene.knob.strip.frame_count, 265u);
        ASSERT_GT(scene.background.picture.width, 0);
        scene.attachTo(win);
    }

    void TearDown() override {
        win.hwnd(0);
        if (host) {
            if (parent) XDestroyWindow(host, parent);
            XCloseDisplay(host);
        }
    }

    void pointerTo(int x, int y) { x11test::pointerTo(host, x, y); }
    void button(bool down) { x11test::button(host, down); }

    // Waits (bounded) until the child window shows `expected`, each channel within `tolerance`.
    testing::AssertionResult shows(const ZQ_Pic<ZQ_Pix_A32>& expected, int tolerance = 0) {
        return x11test::showsWithin(
            kPatience, host, [&] { return static_cast<Window>(win.handle); }, expected, tolerance);
    }

    // Opens the frame window and waits until its first paint (from its Expose event) is on the screen.
    void open() {
        ASSERT_EQ(win.hwnd(parent), parent);
        ASSERT_NE(win.handle, 0u);
        mirror.repaintAll();
        ASSERT_TRUE(shows(mirror.screen));
    }

    // The pointer to (x, y) on the screen, which is (x, y) of the window, and the same for the mirror.
    void moveBoth(int32_t x, int32_t y) {
        pointerTo(x, y);
        mirror.mouseMove(x, y);
    }
    // The button down at (x, y), and up again, on the screen and in the mirror.
    void pressBoth(int32_t x, int32_t y) {
        button(true);
        mirror.buttonDown(x, y);
    }
    void releaseBoth() {
        button(false);
        mirror.buttonUp();
    }
    // Opens, moves onto the knob's centre and presses there once its hover shows.
    void pressOnTheKnob() {
        open();
        moveBoth(scene.centreX(), scene.centreY());
        ASSERT_TRUE(shows(mirror.screen));
        pressBoth(scene.centreX(), scene.centreY());
    }

    Display* host = nullptr;
    Window parent = 0;
    Scene scene;
    Mirror mirror;
    // Closed (its thread joined) before the scene's widgets go.
    ZQ_Win_X11 win{kWidth, kHeight};
};

TEST_F(FrameWindow, ShowsTheHeadlessComposition) {
    open();
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(host, win.handle, &hint));
    char expectedClass[32];
    std::snprintf(expectedClass, sizeof expectedClass, "ZQFRAMEx%8.8X",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(hInstance) & 0xFFFFFFFFu));
    EXPECT_STREQ(hint.res_class, expectedClass);
    EXPECT_STREQ(hint.res_name, expectedClass);
    XFree(hint.res_name);
    XFree(hint.res_class);

    Window root, above, *children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(host, win.handle, &root, &above, &children, &count));
    EXPECT_EQ(above, parent);
    if (children) XFree(children);

    // The same parent again keeps the window.
    const unsigned long child = win.handle;
    EXPECT_EQ(win.hwnd(parent), parent);
    EXPECT_EQ(win.handle, child);

    // A repaint from this thread, as the host's thread does when a parameter changes.
    scene.knob.frame = mirror.scene.knob.frame = 180;
    scene.knob.redraw();
    mirror.scene.knob.redraw();
    EXPECT_TRUE(shows(mirror.screen));
}

TEST_F(FrameWindow, HoverBrightensTheKnob) {
    open();
    ZQ_Pic<ZQ_Pix_A32> plain;
    plain.create(kWidth, kHeight);
    std::memcpy(plain.pixels, mirror.screen.pixels, sizeof(ZQ_Pix_A32) * kWidth * kHeight);
    moveBoth(scene.centreX(), scene.centreY());
    ASSERT_EQ(mirror.hovered, &mirror.scene.knob);
    EXPECT_NE(std::memcmp(plain.pixels, mirror.screen.pixels, sizeof(ZQ_Pix_A32) * kWidth * kHeight), 0);
    EXPECT_TRUE(shows(mirror.screen));
    // Back onto the background: the knob is plain again.
    moveBoth(5, 5);
    EXPECT_EQ(mirror.hovered, nullptr);
    EXPECT_TRUE(shows(mirror.screen));
}

TEST_F(FrameWindow, DragTenRightFourUpMovesFourteenPositions) {
    ASSERT_NO_FATAL_FAILURE(pressOnTheKnob());
    const int32_t x = scene.centreX(), y = scene.centreY();
    moveBoth(x + 10, y - 4);
    EXPECT_TRUE(within(kPatience, [&] { return scene.shownFrame == kStartFrame + 14; })) << scene.shownFrame;
    EXPECT_EQ(mirror.scene.knob.frame, kStartFrame + 14);
    releaseBoth();
    EXPECT_TRUE(shows(mirror.screen));
}

TEST_F(FrameWindow, DraggingOutsideTheWindowKeepsDragging) {
    ASSERT_NO_FATAL_FAILURE(pressOnTheKnob());
    const int32_t x = scene.centreX(), y = scene.centreY();
    // Past the window's right edge: the pointer is grabbed, so the drags keep coming.
    ASSERT_GT(x + 150, kWidth);
    moveBoth(x + 150, y);
    mirror.mouseLeft(true);
    EXPECT_TRUE(within(kPatience, [&] { return scene.shownFrame == kStartFrame + 150; })) << scene.shownFrame;
    moveBoth(x + 150, y + 20);
    EXPECT_TRUE(within(kPatience, [&] { return scene.shownFrame == kStartFrame + 130; })) << scene.shownFrame;
    EXPECT_TRUE(shows(mirror.screen));
    releaseBoth();
    // Released: moving back in turns nothing.
    moveBoth(x + 20, y);
    EXPECT_EQ(mirror.scene.knob.frame, kStartFrame + 130);
    EXPECT_TRUE(shows(mirror.screen));
    EXPECT_EQ(scene.shownFrame, kStartFrame + 130);
}

TEST_F(FrameWindow, OpeningAndClosingTwoHundredTimesLeaksNothing) {
    // Xlib sets up a few things once per process; let that happen first.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(win.hwnd(parent), parent);
        ASSERT_EQ(win.hwnd(0), 0u);
    }
    const int files = entriesIn("/proc/self/fd"), threads = entriesIn("/proc/self/task");
    const std::size_t heap = mallinfo2().uordblks;
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(win.hwnd(parent), parent) << i;
        ASSERT_NE(win.handle, 0u);
        ASSERT_EQ(win.hwnd(0), 0u) << i;
        ASSERT_EQ(win.handle, 0u);
    }
    EXPECT_EQ(entriesIn("/proc/self/fd"), files);
    EXPECT_EQ(entriesIn("/proc/self/task"), threads);
    // A connection that stayed open would cost far more than this over 200 rounds.
    EXPECT_LT(mallinfo2().uordblks, heap + 64 * 1024);

    // It still shows its widgets. How many of the rounds got to paint is up to the server, and the
    // background's few not quite opaque pixels keep a trace of what the back buffer held before: at
    // most one step per channel.
    ASSERT_EQ(win.hwnd(parent), parent);
    mirror.repaintAll();
    EXPECT_TRUE(shows(mirror.screen, 1));
}

TEST_F(FrameWindow, AParentThatDoesNotExistOpensNothing) {
    const Window bogus = parent + 0x1000;  // an id of the host's range that names no window
    EXPECT_EQ(win.hwnd(bogus), 0u);
    EXPECT_EQ(win.handle, 0u);
    EXPECT_EQ(win.parent, 0u);
    // The real one afterwards works as usual.
    open();
}

// Counts the proposals a button's value route makes; they would arrive on the window's thread.
struct CountingValue : ZQ_value {
    std::atomic<int> proposals{0};
    void changed(void*) override { ++proposals; }
};

// A disabled button of the product's art at (20, 20), with its value route and its own route watched.
struct DisabledButton {
    ZQ_Wid_Butt button;
    CountingValue value;
    std::atomic<int> calls{0};

    DisabledButton() {
        button.strip.map(ZQ_resource("but"));
        button.left = button.top = 20;
        button.width = button.strip.width;
        button.height = button.strip.height;
        button.enabled = 0;
        button.var = &value;
        button.com = &count;
        button.dat = this;
    }
    int32_t centreX() const { return button.left + button.width / 2; }
    int32_t centreY() const { return button.top + button.height / 2; }
    static void count(void* datum) { ++static_cast<DisabledButton*>(datum)->calls; }
};

TEST_F(FrameWindow, ADisabledButtonUnderThePointerIsFadedAndIgnoresThePress) {
    DisabledButton shown, mirrored;
    // Closed before the buttons go, even when an assertion ends the test early, so that the window's
    // thread no longer reaches them.
    struct Closing {
        ZQ_Win_X11& win;
        ~Closing() { win.hwnd(0); }
    } closing{win};
    ASSERT_EQ(shown.button.strip.frame_count, 2u);
    win.attach(&shown.button);
    mirror.attach(&mirrored.button);
    open();
    const int32_t x = shown.centreX(), y = shown.centreY();
    ASSERT_EQ(win.hit(x, y), &shown.button);

    moveBoth(x, y);
    ASSERT_EQ(mirror.hovered, &mirrored.button);
    EXPECT_TRUE(shows(mirror.screen));
    // That is the faded look: the same steps with the button enabled brighten it instead.
    Mirror lit;
    DisabledButton enabled;
    enabled.button.enabled = 1;
    lit.attach(&enabled.button);
    lit.repaintAll();
    lit.mouseMove(x, y);
    ASSERT_EQ(lit.hovered, &enabled.button);
    bool differs = false;
    for (int32_t row = shown.button.top; row < shown.button.top + shown.button.height; ++row)
        differs = differs || std::memcmp(lit.screen.row(row) + shown.button.left,
                                         mirror.screen.row(row) + shown.button.left,
                                         sizeof(ZQ_Pix_A32) * shown.button.width) != 0;
    EXPECT_TRUE(differs);
    pressBoth(x, y);
    releaseBoth();
    // Events are handled in order: once the knob shows its hover, the press has been handled too.
    moveBoth(scene.centreX(), scene.centreY());
    EXPECT_TRUE(shows(mirror.screen));
    EXPECT_EQ(shown.value.proposals, 0);
    EXPECT_EQ(shown.calls, 0);
    EXPECT_FALSE(shown.button.state);
    EXPECT_EQ(win.captured, nullptr);
    EXPECT_EQ(mirror.captured, nullptr);
}

TEST_F(FrameWindow, RepaintsFromAnotherThreadWhileThePointerMoves) {
    open();
    std::atomic<bool> moved{false};
    std::thread painter([&] {
        // At least 200, and on until the pointer has stopped.
        for (int i = 0; i < 200 || !moved; ++i) win.repaint({0, 0, kWidth, kHeight});
    });
    // Back and forth over the window while the repaints go on.
    for (int i = 0; i < 100; ++i) pointerTo(10 + (i % 2) * 120, 20 + 2 * i);
    moved = true;
    painter.join();
    // Every paint composes the same widgets; the last ones are on the screen.
    moveBoth(5, 5);
    mirror.repaintAll();
    EXPECT_TRUE(shows(mirror.screen, 1));
}

// Runs `close` on another thread and gives it a bounded time; a hang ends the program with a message
// rather than stalling the test run.
void closesInTime(ZQ_Win_X11& win) {
    auto closing = std::async(std::launch::async, [&win] { return win.hwnd(0); });
    if (closing.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        std::fprintf(stderr, "closing the frame window hangs\n");
        std::_Exit(1);
    }
    EXPECT_EQ(closing.get(), 0u);
}

TEST_F(FrameWindow, DestroyingTheParentUnderAnOpenWindowNeitherCrashesNorHangs) {
    open();
    XDestroyWindow(host, parent);
    XSync(host, False);
    parent = 0;
    EXPECT_TRUE(within(kPatience, [&] { return win.lost(); }));
    // Repaints and mouse-driven changes after the loss draw nothing and fail nothing.
    scene.knob.frame = 150;
    scene.knob.redraw();
    win.repaint({0, 0, kWidth, kHeight});
    closesInTime(win);
    EXPECT_EQ(win.handle, 0u);
}

TEST_F(FrameWindow, LosingTheServerNeitherCrashesNorHangs) {
    open();
    // The host leaves first, keeping its window, so only the frame window sees the server go.
    XSetCloseDownMode(host, RetainPermanent);
    XCloseDisplay(host);
    host = nullptr;
    server.stop();
    EXPECT_TRUE(within(kPatience, [&] { return win.lost(); }));
    scene.knob.frame = 150;
    scene.knob.redraw();
    closesInTime(win);
    // Later tests in this program get a server of their own again.
    serverUp = server.start();
}

}  // namespace
