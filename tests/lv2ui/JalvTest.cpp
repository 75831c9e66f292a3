// The user interface in Debian's jalv.gtk3, a real host that embeds X11 interfaces in GTK through suil
// and runs the plug-in on JACK: on a private dummy JACK server and a private Xvfb, with the stand-in
// sound side, it shows the editor with the knob where the host's cutoff puts it, and a click and a drag
// (XTest) reach the plug-in's ports, which the host prints.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "ZQ/Win/Win.h"
#include "qorv/app/Application.h"
#include "qorv/app/EditorLayout.h"
#include "tests/app/EditorMirror.h"
#include "tests/rts/JackServer.h"
#include "tests/x11/XvfbFixture.h"

// Last: it brings Xlib, whose macros (None, Bool, ...) would clash with the headers above.
#include "tests/x11/ScreenSupport.h"

extern char** environ;

namespace {

namespace layout = qorv::layout;
using x11test::within;

constexpr auto kPatience = std::chrono::seconds(15);  // GTK and JACK take a while to come up
constexpr int kTolerance = 3;                         // painting order, as in the other editor tests

// The first window below `from` whose class is the frame window's, or 0.
Window frameWindowBelow(Display* display, Window from) {
    XClassHint hint;
    if (XGetClassHint(display, from, &hint)) {
        const bool ours = hint.res_class && std::string(hint.res_class).rfind("ZQFRAMEx", 0) == 0;
        XFree(hint.res_name);
        XFree(hint.res_class);
        if (ours) return from;
    }
    Window root, up, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(display, from, &root, &up, &children, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) found = frameWindowBelow(display, children[i]);
    if (children) XFree(children);
    return found;
}

class Jalv : public x11test::ServerSuite {
protected:
    void SetUp() override {
#ifdef QORV_SANITIZED_INTERFACE
        GTEST_SKIP() << "jalv cannot load an instrumented interface (see tests/lv2ui/CMakeLists.txt)";
#endif
        X11TEST_REQUIRE_SERVER(serverUp, server);
        if (std::system("command -v jalv.gtk3 >/dev/null") != 0) GTEST_SKIP() << "jalv is not installed";
        ASSERT_TRUE(jack.ready()) << jack.problem();
        host = XOpenDisplay(nullptr);
        ASSERT_NE(host, nullptr);
        // The host's windows come and go while the tree is walked; a window gone meanwhile is no fault.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        x11test::pointerTo(host, 600, 460);  // far from where the host's window will be
        char name[] = "/tmp/qorv-jalv-XXXXXX";
        const int file = mkstemp(name);
        ASSERT_GE(file, 0);
        ::close(file);
        output = name;
    }

    void TearDown() override {
        stopHost();
        if (host) XCloseDisplay(host);
        if (!output.empty()) std::remove(output.c_str());
    }

    // jalv.gtk3 on our server and display, finding the bundle through LV2_PATH, printing the control
    // ports as they change.
    void startHost(const char* cutoff) {
        ::setenv("JACK_DEFAULT_SERVER", jack.name().c_str(), 1);
        ::setenv("LV2_PATH", QORV_UI_TEST_LV2_PATH, 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus in the test's session
        const std::string control = std::string("cutoff=") + cutoff;
        // Line by line: into a file its output would otherwise come in blocks seconds apart. stdbuf
        // becomes jalv, so the pid is jalv's.
        const char* arguments[] = {"stdbuf",
                                   "-oL",
                                   "jalv.gtk3",
                                   "--print-controls",
                                   "-c",
                                   control.c_str(),
                                   "https://qorv.example/plugins/highpass",
                                   nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_TRUNC, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned =
            posix_spawnp(&jalv, "stdbuf", &actions, nullptr, const_cast<char**>(arguments), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) jalv = -1;
    }

    // Ends the host as a desktop ends it; answers how it ended (the wait status), or -1.
    int stopHost() {
        if (jalv <= 0) return -1;
        ::kill(jalv, SIGTERM);
        int status = -1;
        const bool ended =
            within(std::chrono::seconds(10), [&] { return ::waitpid(jalv, &status, WNOHANG) == jalv; });
        if (!ended) {
            ::kill(jalv, SIGKILL);
            ::waitpid(jalv, &status, 0);
        }
        jalv = -1;
        return ended ? status : -1;
    }

    std::string printed() const {
        std::ifstream in(output);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    bool printedWithin(const std::string& line) {
        return within(kPatience, [&] { return printed().find(line + "\n") != std::string::npos; });
    }

    // The pointer to (x, y) of the editor, on the screen and in the mirror.
    void moveBoth(int x, int y) {
        x11test::pointerTo(host, left + x, top + y);
        mirror.mouseMove(x, y);
    }

    zq_test::JackServer jack{zq_test::JackServer::uniqueName("lv2ui"), {}};
    EditorMirror mirror;
    Display* host = nullptr;
    pid_t jalv = -1;
    std::string output;
    int left = 0, top = 0;  // the editor's place on the screen
};

std::string controlLine(const char* symbol, float value) {
    char line[64];
    std::snprintf(line, sizeof line, "%s = %f", symbol, static_cast<double>(value));
    return line;
}

TEST_F(Jalv, ShowsTheEditorAndItsControlsReachThePlugin) {
    startHost("1000");
    ASSERT_GT(jalv, 0);
    // Found once GTK has mapped it; it can be read from then on.
    Window editor = 0;
    ASSERT_TRUE(within(kPatience, [&] {
        XSync(host, False);
        editor = frameWindowBelow(host, DefaultRootWindow(host));
        XWindowAttributes attributes;
        return editor && XGetWindowAttributes(host, editor, &attributes) &&
               attributes.map_state == IsViewable;
    })) << printed();
    Window child;
    ASSERT_TRUE(XTranslateCoordinates(host, editor, DefaultRootWindow(host), 0, 0, &left, &top, &child));

    // The host told the interface its cutoff: the knob stands where that cutoff comes closest.
    ZQ_Application& app = mirror.application;
    app.frequencyParam.payload =
        ZQ_value::ofFloat(ZQ_Application::positionFor(1000.0f, layout::kKnobMin, layout::kKnobMax)).payload;
    app.frequencyParam.changed(app.datumFor(app.frequencyParam));
    EXPECT_TRUE(x11test::showsWithin(
        kPatience, host, [&] { return editor; }, mirror.screen, kTolerance));
    // Nothing went back: over some of the host's updates the plug-in keeps the host's own value, not
    // the knob's nearest cutoff.
    EXPECT_TRUE(printedWithin(controlLine("cutoff_seen", 1000.0f)));
    x11test::pause(300);
    std::istringstream lines(printed());
    int seen = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("cutoff_seen = ", 0) == 0) {
            EXPECT_EQ(line, controlLine("cutoff_seen", 1000.0f));
            ++seen;
        }
    EXPECT_GT(seen, 3);

    const int bx = layout::kButton.left + 20, by = layout::kButton.top + 12;
    moveBoth(bx, by);
    x11test::button(host, true);
    mirror.buttonDown(bx, by);
    x11test::button(host, false);
    mirror.buttonUp();
    EXPECT_TRUE(printedWithin(controlLine("state_seen", 0.0f))) << printed();
    // On again, for the drag: the knob takes the pointer only while the filter is on.
    x11test::button(host, true);
    mirror.buttonDown(bx, by);
    x11test::button(host, false);
    mirror.buttonUp();
    EXPECT_TRUE(within(kPatience, [&] {
        const std::string all = printed();
        return all.rfind(controlLine("state_seen", 1.0f)) > all.rfind(controlLine("state_seen", 0.0f));
    }));

    const int kx = layout::kKnob.left + 32, ky = layout::kKnob.top + 32;
    moveBoth(kx, ky);
    x11test::button(host, true);
    mirror.buttonDown(kx, ky);
    for (int step = 1; step <= 4; ++step) moveBoth(kx + 2 * step, ky - 10 * step);
    x11test::button(host, false);
    mirror.buttonUp();
    const float cutoff =
        ZQ_Application::cutoffOf(app.frequencyParam.asFloat(), layout::kKnobMin, layout::kKnobMax);
    EXPECT_GT(cutoff, 1000.0f);
    EXPECT_TRUE(printedWithin(controlLine("cutoff_seen", cutoff))) << cutoff;
    moveBoth(5, 5);
    EXPECT_TRUE(x11test::showsWithin(
        kPatience, host, [&] { return editor; }, mirror.screen, kTolerance));

    // Closed by the desktop: the host frees the interface and ends without a crash.
    const int status = stopHost();
    EXPECT_TRUE(WIFEXITED(status) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)) << status;
}

}  // namespace
