// The plug-in's editor in a real X server, opened through the plug-in file's entry as a host opens it:
// it shows the editor in the host's window without idle calls, real pointer events (XTest) on the knob
// and the button change the parameters and what is shown, and the host's ways of opening, closing and
// destroying its window are all survived.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "ZQ/Win/Win.h"
#include "qorv/app/Application.h"
#include "qorv/app/EditorLayout.h"
#include "tests/app/EditorMirror.h"
#include "tests/plugin/PluginHost.h"
#include "tests/x11/XvfbFixture.h"

// Last: it brings Xlib, whose macros (None, Bool, ...) would clash with the headers above.
#include "tests/x11/ScreenSupport.h"

namespace {

using plugintest::Plugin;
namespace layout = qorv::layout;

constexpr int32_t kWidth = 200, kHeight = 236;
constexpr auto kPatience = std::chrono::seconds(3);
// Painting order leaves traces of the previous cell in the back buffer where the art is not quite
// opaque; the same picture painted along another order differs by a level or two there.
constexpr int kTolerance = 3;

using x11test::pause;
using x11test::within;

class Editor : public x11test::ServerSuite {
protected:
    void SetUp() override {
        X11TEST_REQUIRE_SERVER(serverUp, server);
        ASSERT_NE(plugin.effect, nullptr) << dlerror();
        host = XOpenDisplay(nullptr);
        ASSERT_NE(host, nullptr);
        int event, error, major, minor;
        ASSERT_TRUE(XTestQueryExtension(host, &event, &error, &major, &minor));
        parent = makeParent();
        pointerTo(kWidth + 100, kHeight + 100);
    }

    void TearDown() override {
        if (plugin.effect) plugin.dispatch(effEditClose);
        if (host) {
            if (parent) XDestroyWindow(host, parent);
            XCloseDisplay(host);
        }
    }

    // The host's editor frame: a top-level window at the screen's origin, so screen and window
    // positions agree.
    Window makeParent() {
        const Window w = x11test::mappedWindow(host, kWidth, kHeight);
        EXPECT_NE(w, 0u);
        return w;
    }

    // The editor's child windows inside `of`.
    int childrenOf(Window of, Window* first = nullptr) {
        Window root, up, *children = nullptr;
        unsigned int n = 0;
        XSync(host, False);
        if (!XQueryTree(host, of, &root, &up, &children, &n)) return -1;
        if (first && n > 0) *first = children[0];
        if (children) XFree(children);
        return static_cast<int>(n);
    }

    bool openIn(Window w) {
        return plugin.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(w))) == 1;
    }

    void pointerTo(int x, int y) { x11test::pointerTo(host, x, y); }
    void button(bool down) { x11test::button(host, down); }
    // The pointer to (x, y) on the screen and in the mirror.
    void moveBoth(int x, int y) {
        pointerTo(x, y);
        mirror.mouseMove(x, y);
    }

    // Waits (bounded) until the editor's one child window shows `expected`.
    testing::AssertionResult shows(const ZQ_Pic<ZQ_Pix_A32>& expected) {
        return x11test::showsWithin(
            kPatience, host,
            [&] {
                Window child = 0;
                return childrenOf(parent, &child) == 1 ? child : Window(0);
            },
            expected, kTolerance);
    }

    Plugin plugin;
    EditorMirror mirror;
    Display* host = nullptr;
    Window parent = 0;
};

TEST_F(Editor, OpensAsAChildOfTheHostsWindowAndShowsTheEditorWithoutIdle) {
    ASSERT_TRUE(openIn(parent));
    Window child = 0;
    ASSERT_EQ(childrenOf(parent, &child), 1);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(host, child, &attributes));
    EXPECT_EQ(attributes.x, 0);
    EXPECT_EQ(attributes.y, 0);
    EXPECT_EQ(attributes.width, kWidth);
    EXPECT_EQ(attributes.height, kHeight);
    EXPECT_EQ(attributes.map_state, IsViewable);
    XClassHint hint;
    ASSERT_TRUE(XGetClassHint(host, child, &hint));
    EXPECT_EQ(std::string(hint.res_class).rfind("ZQFRAMEx", 0), 0u) << hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
    EXPECT_TRUE(shows(mirror.screen));

    // Covered and shown again, it paints itself: nobody calls idle.
    XUnmapWindow(host, parent);
    XMapWindow(host, parent);
    XSync(host, False);
    EXPECT_TRUE(shows(mirror.screen));
}

TEST_F(Editor, ADragOnTheKnobChangesTheFrequencyAndItsText) {
    ASSERT_TRUE(openIn(parent));
    ASSERT_TRUE(shows(mirror.screen));
    const float before = plugin.getParameter(1);
    const int x = layout::kKnob.left + 32, y = layout::kKnob.top + 32;
    moveBoth(x, y);
    button(true);
    mirror.buttonDown(x, y);
    moveBoth(x + 10, y - 40);
    button(false);
    mirror.buttonUp();

    EXPECT_TRUE(within(kPatience, [&] { return plugin.getParameter(1) != before; }));
    const float expected = (mirror.application.frequencyParam.asFloat() - 20.0f) / 19980.0f;
    EXPECT_GT(expected, before);
    EXPECT_EQ(plugin.getParameter(1), expected);
    char display[32];
    std::snprintf(display, sizeof display, "%f", mirror.application.frequencyParam.asFloat());
    EXPECT_EQ(plugin.text(effGetParamDisplay, 1), std::string(display, 7));
    // The knob's frame and the value text below it, as the application shows them.
    EXPECT_TRUE(shows(mirror.screen));
}

TEST_F(Editor, AClickOnTheButtonTogglesTheSwitchAndFadesTheCutoffControls) {
    ASSERT_TRUE(openIn(parent));
    ASSERT_TRUE(shows(mirror.screen));
    ZQ_Pic<ZQ_Pix_A32> lit;
    lit.create(kWidth, kHeight);
    mirror.paint({0, 0, kWidth, kHeight}, lit);
    const int x = layout::kButton.left + 20, y = layout::kButton.top + 12;
    for (float state : {0.0f, 1.0f}) {
        moveBoth(x, y);
        button(true);
        mirror.buttonDown(x, y);
        button(false);
        mirror.buttonUp();
        EXPECT_TRUE(within(kPatience, [&] { return plugin.getParameter(0) == state; })) << state;
        EXPECT_EQ(plugin.text(effGetParamDisplay, 0), state ? "On" : "Off");
        moveBoth(5, 5);  // off the controls, so nothing is lit by the pointer
        EXPECT_TRUE(shows(mirror.screen)) << "state " << state;
        if (state == 0.0f) {
            // Faded to 0.4: the knob's face and the two texts are much darker than when lit.
            for (const auto& [left, top, w, h] :
                 {std::array<int, 4>{layout::kKnob.left, layout::kKnob.top, 64, 64},
                  std::array<int, 4>{layout::kCutoffLeft, layout::kCutoffTop, 96, 18},
                  std::array<int, 4>{layout::kValueLeft, layout::kValueTop, 64, 18}}) {
                long litSum = 0, fadedSum = 0;
                for (int yy = top; yy < top + h; ++yy)
                    for (int xx = left; xx < left + w; ++xx) {
                        litSum += lit.row(yy)[xx].g;
                        fadedSum += mirror.screen.row(yy)[xx].g;
                    }
                EXPECT_LT(fadedSum, litSum) << left << "," << top;
            }
        }
    }
}

TEST_F(Editor, HostAutomationWhileTheUserDragsAndClicks) {
    // The host's thread moves both parameters while the window's thread follows the pointer: the two
    // run the same reactions at once, and the editor ends up showing the last of them.
    ASSERT_TRUE(openIn(parent));
    ASSERT_TRUE(shows(mirror.screen));
    std::atomic<bool> done{false};
    std::thread automation([&] {
        for (int i = 0; !done; ++i) {
            plugin.setParameter(1, float(i % 50) / 50.0f);
            if (i % 5 == 0) plugin.setParameter(0, 1.0f);
        }
    });
    const int x = layout::kKnob.left + 32, y = layout::kKnob.top + 32;
    for (int round = 0; round < 10; ++round) {
        pointerTo(x, y);
        button(true);
        for (int step = 1; step <= 5; ++step) pointerTo(x + step, y - 8 * step);
        button(false);
        pointerTo(layout::kButton.left + 20, layout::kButton.top + 12);
        button(true);
        button(false);
    }
    done = true;
    automation.join();
    // The window's thread may still be working through the queued pointer events.
    moveBoth(5, 5);
    float settled = -1.0f;
    EXPECT_TRUE(within(kPatience, [&] {
        const float now = plugin.getParameter(1);
        const bool same = now == settled;
        settled = now;
        pause(100);
        return same;
    }));

    plugin.setParameter(0, 1.0f);
    plugin.setParameter(1, 0.5f);
    mirror.application.frequencyParam.payload = ZQ_value::ofFloat(10010.0f).payload;
    mirror.application.frequencyParam.changed(&mirror.application);
    EXPECT_EQ(plugin.text(effGetParamDisplay, 1), "10010.0");
    EXPECT_TRUE(shows(mirror.screen));
}

TEST_F(Editor, OpeningTwiceClosingTwiceAndTheHostsWindowGoingAreSafe) {
    ASSERT_TRUE(openIn(parent));
    ASSERT_TRUE(openIn(parent));  // again without a close: still one editor
    EXPECT_EQ(childrenOf(parent), 1);
    plugin.dispatch(effEditClose);
    plugin.dispatch(effEditClose);
    EXPECT_EQ(childrenOf(parent), 0);

    // The host destroys its window right after the close, then opens a new one.
    ASSERT_TRUE(openIn(parent));
    plugin.dispatch(effEditClose);
    XDestroyWindow(host, parent);
    parent = makeParent();
    ASSERT_TRUE(openIn(parent));
    EXPECT_TRUE(shows(mirror.screen));

    // Moving to another window without a close takes the editor along.
    const Window second = makeParent();
    ASSERT_TRUE(openIn(second));
    EXPECT_EQ(childrenOf(parent), 0);
    EXPECT_EQ(childrenOf(second), 1);

    // The host destroys its window while the editor is open, then closes: nothing hangs.
    XDestroyWindow(host, second);
    XSync(host, False);
    pause(50);
    plugin.dispatch(effEditClose);
    plugin.dispatch(effEditIdle);
    // A parent that does not exist opens nothing.
    EXPECT_FALSE(openIn(0x7FFFFFF));
    EXPECT_FALSE(plugin.dispatch(effEditOpen, 0, 0, nullptr));
}

TEST_F(Editor, AHostMayCloseTheEffectWithItsEditorOpen) {
    ASSERT_TRUE(openIn(parent));
    ASSERT_TRUE(shows(mirror.screen));
    moveBoth(layout::kKnob.left + 32, layout::kKnob.top + 32);  // the window's thread is busy hovering
    plugin.close();
    EXPECT_TRUE(within(kPatience, [&] { return childrenOf(parent) == 0; }));
}

}  // namespace
