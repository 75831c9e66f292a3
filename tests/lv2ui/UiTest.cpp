// The editor as an LV2 user interface in a real X server, found through the plug-in's URI with lilv and
// loaded through suil as hosts load it: it shows what the VST 2.x editor shows, real pointer events
// (XTest) reach the host as port writes (the cutoff in Hz, the switch as 0 or 1), the host's port
// values move the controls without being written back, and opening, closing and losing the parent
// window leave nothing behind.
#include <gtest/gtest.h>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "ZQ/Win/Win.h"
#include "qorv/app/Application.h"
#include "qorv/app/EditorLayout.h"
#include "tests/app/EditorMirror.h"
#include "tests/lv2ui/SuilHost.h"
#include "tests/plugin/PluginHost.h"
#include "tests/x11/XvfbFixture.h"

// Last: it brings Xlib, whose macros (None, Bool, ...) would clash with the headers above.
#include "tests/x11/ScreenSupport.h"

#include <X11/extensions/XRes.h>

namespace {

namespace layout = qorv::layout;
using lv2uitest::UiInstance;
using x11test::pause;
using x11test::within;

constexpr int kWidth = 200, kHeight = 236;
constexpr uint32_t kStatePort = 3, kCutoffPort = 4;
constexpr auto kPatience = std::chrono::seconds(3);
// Painting order leaves traces of the previous cell in the back buffer where the art is not quite
// opaque; the same picture painted along another order differs by a level or two there.
constexpr int kTolerance = 3;
// Where the VST 2.x editor is opened for comparison: beside the interface, so neither hides the other.
constexpr int kVstLeft = 300;

float cutoffOf(float position) {
    return ZQ_Application::cutoffOf(position, layout::kKnobMin, layout::kKnobMax);
}

int entriesIn(const char* folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

class Lv2Ui : public x11test::ServerSuite {
protected:
    void SetUp() override {
        X11TEST_REQUIRE_SERVER(serverUp, server);
        where = lv2uitest::findUi(QORV_UI_TEST_BUNDLE "/");
        ASSERT_EQ(where.problem, "");
        host = XOpenDisplay(nullptr);
        ASSERT_NE(host, nullptr);
        int event, error, major, minor;
        ASSERT_TRUE(XTestQueryExtension(host, &event, &error, &major, &minor));
        parent = x11test::mappedWindow(host, kWidth, kHeight);
        ASSERT_NE(parent, 0u);
        x11test::pointerTo(host, kWidth + 50, kHeight + 100);
    }

    void TearDown() override {
        ui.reset();
        if (host) {
            if (parent) XDestroyWindow(host, parent);
            XCloseDisplay(host);
        }
    }

    // The interface in the host's window; fails the test when it is not made.
    UiInstance& open(Window in = 0) {
        ui = std::make_unique<UiInstance>(where, in ? in : parent);
        EXPECT_TRUE(ui->made());
        return *ui;
    }

    int childrenOf(Window of) {
        Window root, up, *children = nullptr;
        unsigned int n = 0;
        XSync(host, False);
        if (!XQueryTree(host, of, &root, &up, &children, &n)) return -1;
        if (children) XFree(children);
        return static_cast<int>(n);
    }

    // Turns the host's idle loop while waiting (bounded) for the interface's window to show `expected`.
    testing::AssertionResult shows(const ZQ_Pic<ZQ_Pix_A32>& expected, int tolerance = kTolerance) {
        return x11test::showsWithin(
            kPatience, host,
            [&] {
                ui->idle();
                return Window(ui->window());
            },
            expected, tolerance);
    }

    // Idles until the last write is `value` on `port`.
    bool lastWriteBecomes(uint32_t port, float value) {
        return within(kPatience, [&] {
            ui->idle();
            return !ui->writes.empty() && ui->writes.back().port == port && ui->writes.back().value == value;
        });
    }

    // A few turns of the idle loop with the window's thread given time between them.
    void idleAWhile() {
        for (int i = 0; i < 10; ++i) {
            ui->idle();
            pause(10);
        }
    }

    // The pointer off the controls, so nothing is lit by it.
    void rest() { moveBoth(5, 5); }
    void moveBoth(int x, int y) {
        x11test::pointerTo(host, x, y);
        mirror.mouseMove(x, y);
    }
    void pressBoth(int x, int y) {
        x11test::button(host, true);
        mirror.buttonDown(x, y);
    }
    void releaseBoth() {
        x11test::button(host, false);
        mirror.buttonUp();
    }

    // The host's road into the product's parameters, taken in the mirror.
    void mirrorPort(uint32_t port, float value) {
        ZQ_Application& app = mirror.application;
        ZQ_Application::Param& param =
            port == kCutoffPort ? static_cast<ZQ_Application::Param&>(app.frequencyParam) : app.stateParam;
        param.payload =
            port == kCutoffPort
                ? ZQ_value::ofFloat(ZQ_Application::positionFor(value, layout::kKnobMin, layout::kKnobMax))
                      .payload
                : ZQ_value::ofInt(value > 0.5f ? 1 : 0).payload;
        param.changed(app.datumFor(param));
    }

    lv2uitest::UiLocation where;
    EditorMirror mirror;
    Display* host = nullptr;
    Window parent = 0;
    std::unique_ptr<UiInstance> ui;
};

// The VST 2.x editor of the plug-in file, opened beside the interface, and what it shows.
class VstEditor {
public:
    explicit VstEditor(Display* host) : host_(host) {
        window_ = XCreateSimpleWindow(host, DefaultRootWindow(host), kVstLeft, 0, kWidth, kHeight, 0, 0, 0);
        XMapWindow(host, window_);
        XSync(host, False);
        opened =
            plugin_.effect && plugin_.dispatch(effEditOpen, 0, 0,
                                               reinterpret_cast<void*>(static_cast<uintptr_t>(window_))) == 1;
    }
    ~VstEditor() {
        if (opened) plugin_.dispatch(effEditClose);
        XDestroyWindow(host_, window_);
        XSync(host_, False);
    }

    void setParameter(int index, float value) { plugin_.setParameter(index, value); }

    // The editor's pixels once two captures a little apart agree, so that painting has ended.
    const ZQ_Pic<ZQ_Pix_A32>& settled() {
        capture(shown_);
        for (int i = 0; i < 50; ++i) {
            pause(50);
            capture(previous_);
            if (same(shown_, previous_)) break;
            capture(shown_);
        }
        return shown_;
    }

    bool opened = false;

private:
    // Black when the editor has no window.
    void capture(ZQ_Pic<ZQ_Pix_A32>& picture) {
        picture.create(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) picture.row(y)[x] = {0, 0, 0, 0xFF};
        Window root, up, *children = nullptr;
        unsigned int n = 0;
        XSync(host_, False);
        const bool one = XQueryTree(host_, window_, &root, &up, &children, &n) && n == 1;
        const Window child = one ? children[0] : 0;
        if (children) XFree(children);
        if (!child) return;
        XImage* image = XGetImage(host_, child, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        if (!image) return;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                picture.row(y)[x] = {static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 8),
                                     static_cast<uint8_t>(pixel >> 16), 0xFF};
            }
        XDestroyImage(image);
    }
    static bool same(const ZQ_Pic<ZQ_Pix_A32>& a, const ZQ_Pic<ZQ_Pix_A32>& b) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (a.row(y)[x].word() != b.row(y)[x].word()) return false;
        return true;
    }

    ZQ_Pic<ZQ_Pix_A32> shown_, previous_;
    Display* host_;
    Window window_ = 0;
    plugintest::Plugin plugin_;
};

TEST_F(Lv2Ui, OpensInTheHostsWindowAtTheEditorsSizeAndShowsWhatTheVstEditorShows) {
    UiInstance& instance = open();
    ASSERT_TRUE(instance.made());
    EXPECT_TRUE(instance.idles());
    EXPECT_EQ(instance.resizeWidth, kWidth);
    EXPECT_EQ(instance.resizeHeight, kHeight);
    ASSERT_EQ(childrenOf(parent), 1);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(host, instance.window(), &attributes));
    EXPECT_EQ(attributes.x, 0);
    EXPECT_EQ(attributes.y, 0);
    EXPECT_EQ(attributes.width, kWidth);
    EXPECT_EQ(attributes.height, kHeight);
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_TRUE(shows(mirror.screen));

    // The plug-in's own editor, at its defaults and with the switch off, shows the same pixels: the
    // two windows paint along the same order, so to the last bit.
    VstEditor vst(host);
    ASSERT_TRUE(vst.opened);
    EXPECT_TRUE(shows(vst.settled(), 0));
    instance.portEvent(kStatePort, 0.0f);
    vst.setParameter(0, 0.0f);
    mirrorPort(kStatePort, 0.0f);
    EXPECT_TRUE(shows(mirror.screen));
    EXPECT_TRUE(shows(vst.settled(), 0));
    // The knob half way: the VST 2.x parameter 0.5 is 10010 knob units, the cutoff port its cutoff.
    instance.portEvent(kCutoffPort, cutoffOf(10010.0f));
    vst.setParameter(1, 0.5f);
    EXPECT_TRUE(shows(vst.settled(), 0));
    EXPECT_TRUE(instance.writes.empty());
}

TEST_F(Lv2Ui, ADragOnTheKnobWritesTheCutoffInHz) {
    UiInstance& instance = open();
    ASSERT_TRUE(shows(mirror.screen));
    const int x = layout::kKnob.left + 32, y = layout::kKnob.top + 32;
    moveBoth(x, y);
    pressBoth(x, y);
    for (int step = 1; step <= 4; ++step) moveBoth(x + 2 * step, y - 10 * step);
    releaseBoth();
    const float position = mirror.application.frequencyParam.asFloat();
    ASSERT_GT(position, layout::kKnobStart);

    // The cutoff the product's Frequency parameter gives that position, as one float in the default
    // protocol, and nothing on the switch.
    EXPECT_TRUE(lastWriteBecomes(kCutoffPort, cutoffOf(position))) << cutoffOf(position);
    for (const lv2uitest::Write& w : instance.writes) {
        EXPECT_EQ(w.port, kCutoffPort);
        EXPECT_EQ(w.size, sizeof(float));
        EXPECT_EQ(w.protocol, 0u);
        EXPECT_GT(w.value, cutoffOf(layout::kKnobStart));
    }
    rest();
    EXPECT_TRUE(shows(mirror.screen));
    // Settled: no more writes without another change.
    const std::size_t written = instance.writes.size();
    idleAWhile();
    EXPECT_EQ(instance.writes.size(), written);
}

TEST_F(Lv2Ui, ClicksOnTheButtonWriteTheState) {
    UiInstance& instance = open();
    ASSERT_TRUE(shows(mirror.screen));
    const int x = layout::kButton.left + 20, y = layout::kButton.top + 12;
    for (float state : {0.0f, 1.0f}) {
        moveBoth(x, y);
        pressBoth(x, y);
        releaseBoth();
        EXPECT_TRUE(lastWriteBecomes(kStatePort, state)) << state;
        rest();
        EXPECT_TRUE(shows(mirror.screen)) << state;
    }
    ASSERT_EQ(instance.writes.size(), 2u);
    for (const lv2uitest::Write& w : instance.writes) {
        EXPECT_EQ(w.port, kStatePort);
        EXPECT_EQ(w.size, sizeof(float));
        EXPECT_EQ(w.protocol, 0u);
    }
}

TEST_F(Lv2Ui, PortValuesMoveTheKnobAndTheButtonAndAreNotWrittenBack) {
    UiInstance& instance = open();
    ASSERT_TRUE(shows(mirror.screen));
    struct Case {
        uint32_t port;
        float value;
    };
    // Cutoffs inside and at the ends of the range, beyond them (the nearer end), and the switch.
    for (const Case& c : {Case{kCutoffPort, 1000.0f}, Case{kCutoffPort, 20.0f}, Case{kCutoffPort, 20000.0f},
                          Case{kCutoffPort, 129.62962f}, Case{kCutoffPort, 1.0e9f}, Case{kCutoffPort, -5.0f},
                          Case{kStatePort, 0.0f}, Case{kCutoffPort, 4000.0f}, Case{kStatePort, 1.0f}}) {
        instance.portEvent(c.port, c.value);
        mirrorPort(c.port, c.value);
        EXPECT_TRUE(shows(mirror.screen)) << c.port << " " << c.value;
    }
    idleAWhile();
    EXPECT_TRUE(instance.writes.empty());

    // What means nothing here changes nothing: a value that is no number, the audio ports, an unknown
    // port and a protocol other than one float.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    instance.portEvent(kCutoffPort, nan);
    instance.portEvent(kStatePort, nan);
    for (uint32_t port : {0u, 1u, 2u, 5u, 1000u}) instance.portEvent(port, 0.0f);
    const double wide = 20.0;
    instance.portEvent(kCutoffPort, sizeof wide, 0, &wide);
    const float narrow = 20.0f;
    instance.portEvent(kCutoffPort, sizeof narrow, 12345, &narrow);
    EXPECT_TRUE(shows(mirror.screen));
    idleAWhile();
    EXPECT_TRUE(instance.writes.empty());

    // After the host moved the knob, the user's drag starts from there.
    instance.portEvent(kCutoffPort, 1000.0f);
    mirrorPort(kCutoffPort, 1000.0f);
    ASSERT_TRUE(shows(mirror.screen));
    const int x = layout::kKnob.left + 32, y = layout::kKnob.top + 32;
    moveBoth(x, y);
    pressBoth(x, y);
    moveBoth(x, y + 20);
    releaseBoth();
    EXPECT_TRUE(lastWriteBecomes(kCutoffPort, cutoffOf(mirror.application.frequencyParam.asFloat())));
    EXPECT_LT(instance.writes.back().value, 1000.0f);
}

TEST_F(Lv2Ui, TwoInstancesKeepTheirOwnControls) {
    const Window second =
        XCreateSimpleWindow(host, DefaultRootWindow(host), kVstLeft, 0, kWidth, kHeight, 0, 0, 0);
    XMapWindow(host, second);
    XSync(host, False);
    UiInstance& first = open();
    UiInstance other(where, second);
    ASSERT_TRUE(other.made());
    EXPECT_NE(other.window(), first.window());
    other.portEvent(kStatePort, 0.0f);
    other.portEvent(kCutoffPort, 5000.0f);
    EXPECT_TRUE(shows(mirror.screen));  // the first is untouched
    idleAWhile();
    for (int i = 0; i < 10; ++i) other.idle();
    EXPECT_TRUE(first.writes.empty());
    EXPECT_TRUE(other.writes.empty());
    XDestroyWindow(host, second);
}

TEST_F(Lv2Ui, IsRefusedWithoutAParentWindowItCanUse) {
    // No parent feature at all: a host must offer one for an X11 interface.
    SuilHost* bare = suil_host_new([](SuilController, uint32_t, uint32_t, uint32_t, const void*) {}, nullptr,
                                   nullptr, nullptr);
    const LV2_Feature* none[] = {nullptr};
    SuilInstance* made =
        suil_instance_new(bare, nullptr, LV2_UI__X11UI, lv2uitest::kPluginUri, lv2uitest::kUiUri,
                          where.type.c_str(), where.bundle.c_str(), where.binary.c_str(), none);
    EXPECT_EQ(made, nullptr);
    if (made) suil_instance_free(made);
    suil_host_free(bare);
    // A parent that does not exist.
    UiInstance nowhere(where, parent + 0x1000);
    EXPECT_FALSE(nowhere.made());
}

TEST_F(Lv2Ui, OpeningAndClosingAHundredTimesLeaksNothing) {
    auto clients = [&] {
        int n = 0;
        XResClient* list = nullptr;
        XSync(host, False);
        if (!XResQueryClients(host, &n, &list)) return -1;
        XFree(list);
        return n;
    };
    int event, error;
    ASSERT_TRUE(XResQueryExtension(host, &event, &error));
    // Xlib, fontconfig and the loader set up a few things once per process; let that happen first.
    for (int i = 0; i < 3; ++i) {
        open();
        ui.reset();
    }
    const int files = entriesIn("/proc/self/fd"), threads = entriesIn("/proc/self/task");
    const int serverClients = clients();
    const std::size_t heap = mallinfo2().uordblks;
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(open().made()) << i;
        ASSERT_EQ(childrenOf(parent), 1) << i;
        ui->portEvent(kCutoffPort, 100.0f + i);
        ui->idle();
        ui.reset();
        ASSERT_EQ(childrenOf(parent), 0) << i;
    }
    EXPECT_EQ(entriesIn("/proc/self/fd"), files);
    EXPECT_EQ(entriesIn("/proc/self/task"), threads);
    // Each open has a connection of its own; one left open would still be the server's client.
    EXPECT_TRUE(within(kPatience, [&] { return clients() == serverClients; }))
        << clients() << " " << serverClients;
    // An application or a connection left behind would cost far more than this over 100 rounds.
    EXPECT_LT(mallinfo2().uordblks, heap + 64 * 1024);

    // And it still shows the editor.
    open();
    EXPECT_TRUE(shows(mirror.screen));
}

TEST_F(Lv2Ui, AHostThatDestroysTheParentFirstDoesNotCrashIt) {
    UiInstance& instance = open();
    ASSERT_TRUE(shows(mirror.screen));
    x11test::pointerTo(host, layout::kKnob.left + 32, layout::kKnob.top + 32);  // the window's thread is busy
    XDestroyWindow(host, parent);
    XSync(host, False);
    parent = 0;
    pause(50);
    // The host goes on talking to it until it frees it.
    for (int i = 0; i < 5; ++i) {
        instance.portEvent(kCutoffPort, 300.0f * (i + 1));
        instance.portEvent(kStatePort, float(i % 2));
        instance.idle();
    }
    EXPECT_TRUE(instance.writes.empty());
    ui.reset();

    // A new window takes a new interface.
    parent = x11test::mappedWindow(host, kWidth, kHeight);
    ASSERT_NE(parent, 0u);
    open();
    EXPECT_TRUE(shows(mirror.screen));
}

}  // namespace
