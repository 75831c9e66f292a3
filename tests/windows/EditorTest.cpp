// The plug-in's editor on Windows, opened through qorv.dll's entry as a Windows host opens it: in a
// top-level window of this program, read back from that window's device context and set beside the
// same build's application composed headless; posted mouse messages and real input (SendInput) on the
// knob and the button change the parameters; opening and closing a hundred times keeps no GDI object,
// handle or window class.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "ZQ/Wid/Wid.h"
#include "ZQ/Win/Win.h"
#include "qorv/app/Application.h"
#include "qorv/app/EditorLayout.h"
#include "tests/app/EditorMirror.h"
#include "tests/windows/GuiCounts.h"
#include "vst2/Abi.h"

namespace {

namespace layout = qorv::layout;

constexpr int32_t kWidth = 200, kHeight = 236;
constexpr auto kPatience = std::chrono::seconds(3);
// Where the art is not quite opaque, the previous cell's traces in the back buffer differ by a level or
// two between painting orders.
constexpr int kTolerance = 3;

// Runs this thread's messages: the editor's window lives on the thread that opened it.
void pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

template <class Condition>
bool within(std::chrono::milliseconds patience, Condition condition) {
    const auto end = std::chrono::steady_clock::now() + patience;
    for (;;) {
        pump();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        Sleep(10);
    }
}

intptr_t hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// qorv.dll, loaded once and kept, as hosts do; Wine takes the build's Unix path on its Z: drive.
HMODULE plugInModule() {
    static HMODULE module = [] {
        std::string path = QORV_PLUGIN_FILE;
        if (!path.empty() && path[0] == '/') {
            for (char& c : path)
                if (c == '/') c = '\\';
            path = "Z:" + path;
        }
        return LoadLibraryA(path.c_str());
    }();
    return module;
}

using Entry = AEffect* (*)(audioMasterCallback);

class Plugin {
public:
    Plugin() {
        HMODULE module = plugInModule();
        auto entry =
            module ? reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, "VSTPluginMain")))
                   : nullptr;
        effect = entry ? entry(&hostCallback) : nullptr;
    }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;
    ~Plugin() { close(); }

    void close() {
        if (effect) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        effect = nullptr;
    }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr) {
        return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
    }
    bool openIn(HWND parent) { return dispatch(effEditOpen, 0, 0, parent) == 1; }
    float getParameter(int32_t index) { return effect->getParameter(effect, index); }
    void setParameter(int32_t index, float value) { effect->setParameter(effect, index, value); }

    AEffect* effect = nullptr;
};

// The host's editor frame: a top-level window without decorations at the screen's origin, so that
// screen, window and editor positions agree. Kept for the whole program: Wine takes seconds to destroy
// a top-level window on a display without a window manager.
HWND makeHostWindow(int left) {
    static const ATOM registered = [] {
        WNDCLASSA description{};
        description.lpfnWndProc = &DefWindowProcA;
        description.hInstance = GetModuleHandleA(nullptr);
        description.lpszClassName = "ZQTestHostFrame";
        return RegisterClassA(&description);
    }();
    if (!registered) return nullptr;
    HWND window = CreateWindowExA(0, "ZQTestHostFrame", "host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, left,
                                  0, kWidth, kHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    pump();
    return window;
}

HWND hostWindow() {
    static HWND window = makeHostWindow(0);
    return window;
}

// Beside the first: a window that covers another would show through in the covered one's read-back.
HWND secondHostWindow() {
    static HWND window = makeHostWindow(kWidth + 20);
    return window;
}

HWND onlyChild(HWND parent, int* count = nullptr) {
    int n = 0;
    HWND first = nullptr;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!first) first = child;
        ++n;
    }
    if (count) *count = n;
    return n == 1 ? first : nullptr;
}

int childCount(HWND parent) {
    int n = 0;
    onlyChild(parent, &n);
    return n;
}

// The first pixel (x, y) where the window differs from `expected` by more than the tolerance, in the
// colour channels; the window's device context has no alpha.
struct Difference {
    bool any = false;
    int x = 0, y = 0;
    uint32_t shown = 0, wanted = 0;
};

Difference compareWindow(HWND window, const ZQ_Pic_Base<ZQ_Pix_A32>& expected) {
    Difference difference;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP copy = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(memory, copy);
    BitBlt(memory, 0, 0, kWidth, kHeight, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* pixels = static_cast<const ZQ_Pix_A32*>(bits);
    for (int y = 0; y < kHeight && !difference.any; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const ZQ_Pix_A32 s = pixels[y * kWidth + x], e = expected.row(y)[x];
            if (std::abs(s.r - e.r) > kTolerance || std::abs(s.g - e.g) > kTolerance ||
                std::abs(s.b - e.b) > kTolerance) {
                difference = {true, x, y, s.word() & 0xFFFFFF, e.word() & 0xFFFFFF};
                break;
            }
        }
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    DeleteObject(copy);
    return difference;
}

LPARAM at(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// Real input: the pointer to screen pixel (x, y), through the system's input queue.
void pointerTo(int x, int y) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = (x * 65536 + GetSystemMetrics(SM_CXSCREEN) / 2) / GetSystemMetrics(SM_CXSCREEN);
    input.mi.dy = (y * 65536 + GetSystemMetrics(SM_CYSCREEN) / 2) / GetSystemMetrics(SM_CYSCREEN);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
}

void button(bool down) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
}

std::string classNameOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string expectedClassName() {
    char name[32];
    std::snprintf(name, sizeof name, "ZQFRAMEx%8.8X",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(plugInModule()) & 0xFFFFFFFFu));
    return name;
}

bool classRegistered() {
    WNDCLASSA description;
    return GetClassInfoA(plugInModule(), expectedClassName().c_str(), &description) != 0;
}

class Editor : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(plugInModule(), nullptr) << "LoadLibraryA " << QORV_PLUGIN_FILE << ": " << GetLastError();
        ASSERT_NE(plugin.effect, nullptr);
        parent = hostWindow();
        ASSERT_NE(parent, nullptr) << "no window: Wine needs a display (the private Xvfb's DISPLAY)";
    }
    void TearDown() override {
        if (plugin.effect) plugin.dispatch(effEditClose);
        pump();
    }

    // Waits (bounded) until the host's window shows what the mirror shows.
    testing::AssertionResult shows() {
        Difference last;
        if (within(kPatience, [&] {
                last = compareWindow(parent, mirror.screen);
                return !last.any;
            }))
            return testing::AssertionSuccess();
        char text[128];
        std::snprintf(text, sizeof text, "at (%d, %d) the window shows %06X, the composition %06X", last.x,
                      last.y, last.shown, last.wanted);
        return testing::AssertionFailure() << text;
    }

    // A posted message to the editor, with the pointer put where the message says: the system sends
    // a move of its own from the pointer's real place when the capture ends.
    void post(UINT message, int x, int y, WPARAM keys = 0) {
        SetCursorPos(x, y);
        PostMessageA(onlyChild(parent), message, keys, at(x, y));
        pump();
    }

    Plugin plugin;
    EditorMirror mirror;
    HWND parent = nullptr;
};

TEST_F(Editor, OpensAsAChildOfTheHostsWindowAndShowsTheComposition) {
    ASSERT_TRUE(plugin.openIn(parent));
    HWND child = onlyChild(parent);
    ASSERT_NE(child, nullptr);
    RECT r;
    ASSERT_TRUE(GetWindowRect(child, &r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, kWidth);
    EXPECT_EQ(r.bottom - r.top, kHeight);
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(GetWindowLongA(child, GWL_STYLE) & (WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
              WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    EXPECT_EQ(classNameOf(child), expectedClassName());
    char title[16] = {};
    GetWindowTextA(child, title, sizeof title);
    EXPECT_STREQ(title, "Window");
    EXPECT_TRUE(shows());

    // Drawn over and invalidated, it paints itself again on WM_PAINT.
    HDC screen = GetDC(child);
    RECT all{0, 0, kWidth, kHeight};
    FillRect(screen, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(child, screen);
    GdiFlush();
    EXPECT_TRUE(compareWindow(parent, mirror.screen).any);
    InvalidateRect(child, nullptr, FALSE);
    EXPECT_TRUE(shows());
}

TEST_F(Editor, PostedMessagesDragTheKnobAndClickTheButton) {
    ASSERT_TRUE(plugin.openIn(parent));
    ASSERT_TRUE(shows());
    const float before = plugin.getParameter(1);
    const int x = layout::kKnob.left + 32, y = layout::kKnob.top + 32;
    post(WM_MOUSEMOVE, x, y);
    mirror.mouseMove(x, y);
    post(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    mirror.buttonDown(x, y);
    // The drag ends over the knob: when the capture ends, the system moves the pointer there again.
    post(WM_MOUSEMOVE, x + 10, y - 20, MK_LBUTTON);
    mirror.mouseMove(x + 10, y - 20);
    post(WM_LBUTTONUP, x + 10, y - 20);
    mirror.buttonUp();
    const float expected = (mirror.application.frequencyParam.asFloat() - 20.0f) / 19980.0f;
    EXPECT_GT(expected, before);
    EXPECT_EQ(plugin.getParameter(1), expected);
    EXPECT_TRUE(shows()) << "after the drag";

    const int bx = layout::kButton.left + 20, by = layout::kButton.top + 12;
    for (float state : {0.0f, 1.0f}) {
        post(WM_MOUSEMOVE, bx, by);
        mirror.mouseMove(bx, by);
        post(WM_LBUTTONDOWN, bx, by, MK_LBUTTON);
        mirror.buttonDown(bx, by);
        post(WM_LBUTTONUP, bx, by);
        mirror.buttonUp();
        EXPECT_EQ(plugin.getParameter(0), state);
        // Off the controls, so that nothing is lit by the pointer.
        post(WM_MOUSEMOVE, 5, 5);
        mirror.mouseMove(5, 5);
        EXPECT_TRUE(shows()) << "state " << state;
    }
}

TEST_F(Editor, RealInputKeepsDraggingOutsideTheWindowUntilRelease) {
    ASSERT_TRUE(plugin.openIn(parent));
    ASSERT_TRUE(shows());
    SetForegroundWindow(parent);
    const int x = layout::kKnob.left + 32, y = layout::kKnob.top + 32;
    pointerTo(x, y);
    pump();
    button(true);
    pump();
    // Far to the right of the editor: the capture still sends the moves to the editor's window.
    const float before = plugin.getParameter(1);
    pointerTo(x + 200, y - 60);
    EXPECT_TRUE(within(kPatience, [&] { return plugin.getParameter(1) > before; }))
        << "Wine's input did not reach the window: " << before;
    const float dragged = plugin.getParameter(1);
    button(false);
    pump();
    // Released: moving back over the knob turns nothing.
    pointerTo(x, y);
    pump();
    Sleep(50);
    pump();
    EXPECT_EQ(plugin.getParameter(1), dragged);

    // A click on the button through the same road switches the filter off.
    pointerTo(layout::kButton.left + 20, layout::kButton.top + 12);
    pump();
    button(true);
    pump();
    button(false);
    EXPECT_TRUE(within(kPatience, [&] { return plugin.getParameter(0) == 0.0f; }));
}

TEST_F(Editor, AHostSettingAParameterRepaintsTheEditorFromItsOwnThread) {
    ASSERT_TRUE(plugin.openIn(parent));
    ASSERT_TRUE(shows());
    std::thread host([&] {
        plugin.setParameter(1, 0.5f);
        plugin.setParameter(0, 0.0f);
    });
    host.join();
    mirror.application.frequencyParam.payload = ZQ_value::ofFloat(10010.0f).payload;
    mirror.application.frequencyParam.changed(&mirror.application);
    mirror.application.stateParam.payload = ZQ_value::ofInt(0).payload;
    mirror.application.stateParam.changed(&mirror.application);
    // Shown before this thread has run a single message: the host's thread painted it.
    const Difference difference = compareWindow(parent, mirror.screen);
    EXPECT_FALSE(difference.any) << difference.x << ", " << difference.y;
    EXPECT_TRUE(shows());
}

TEST_F(Editor, AHundredOpensAndClosesKeepNoGdiObjectHandleOrClass) {
    // One cycle first: the process's lazily made objects (fonts, stock objects) are made then.
    ASSERT_TRUE(plugin.openIn(parent));
    pump();
    plugin.dispatch(effEditClose);
    pump();
    EXPECT_FALSE(classRegistered());
    const long gdiBefore = wintest::gdiObjects(), handlesBefore = wintest::kernelHandles();
    ASSERT_GT(gdiBefore, 0);
    ASSERT_GT(handlesBefore, 0);
    // The count sees a handle come and go.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(wintest::kernelHandles(), handlesBefore + 1);
    CloseHandle(event);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(plugin.openIn(parent)) << i;
        pump();
        ASSERT_EQ(childCount(parent), 1);
        ASSERT_TRUE(classRegistered());
        plugin.dispatch(effEditClose);
        pump();
        ASSERT_EQ(childCount(parent), 0);
    }
    EXPECT_FALSE(classRegistered());
    // A parent that does not exist opens nothing and leaves nothing.
    EXPECT_FALSE(plugin.openIn(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFFFFF))));
    EXPECT_FALSE(plugin.openIn(nullptr));
    EXPECT_FALSE(classRegistered());
    EXPECT_EQ(wintest::gdiObjects(), gdiBefore);
    EXPECT_EQ(wintest::kernelHandles(), handlesBefore);
}

TEST_F(Editor, TheHostsWindowDestroyedWithTheEditorOpenLeavesNothingBehind) {
    // Twice, counting after the first: the system keeps a few objects of its own for the first
    // top-level window made and destroyed.
    long gdiBefore = 0;
    for (int round = 0; round < 2; ++round) {
        if (round == 1) gdiBefore = wintest::gdiObjects();
        HWND doomed = makeHostWindow(kWidth + 20);
        ASSERT_NE(doomed, nullptr);
        ASSERT_TRUE(plugin.openIn(doomed));
        HWND child = onlyChild(doomed);
        ASSERT_NE(child, nullptr);
        DestroyWindow(doomed);
        pump();
        EXPECT_FALSE(IsWindow(child));
        // A host parameter change repaints nothing now, and closing afterwards releases everything.
        plugin.setParameter(1, 0.25f);
        plugin.dispatch(effEditClose);
        pump();
        EXPECT_FALSE(classRegistered());
    }
    EXPECT_EQ(wintest::gdiObjects(), gdiBefore);
    ASSERT_TRUE(plugin.openIn(parent));
    mirror.application.frequencyParam.payload = ZQ_value::ofFloat(20.0f + 0.25f * 19980.0f).payload;
    mirror.application.frequencyParam.changed(&mirror.application);
    EXPECT_TRUE(shows());
}

TEST_F(Editor, TwoInstancesShareTheClassUntilTheLastWindowCloses) {
    Plugin second;
    ASSERT_NE(second.effect, nullptr);
    HWND otherParent = secondHostWindow();
    ASSERT_TRUE(plugin.openIn(parent));
    ASSERT_TRUE(second.openIn(otherParent));
    EXPECT_EQ(classNameOf(onlyChild(otherParent)), expectedClassName());
    plugin.dispatch(effEditClose);
    pump();
    // The second editor still answers and paints.
    EXPECT_TRUE(classRegistered());
    PostMessageA(onlyChild(otherParent), WM_MOUSEMOVE, 0,
                 at(layout::kButton.left + 20, layout::kButton.top + 12));
    PostMessageA(onlyChild(otherParent), WM_LBUTTONDOWN, MK_LBUTTON,
                 at(layout::kButton.left + 20, layout::kButton.top + 12));
    PostMessageA(onlyChild(otherParent), WM_LBUTTONUP, 0,
                 at(layout::kButton.left + 20, layout::kButton.top + 12));
    pump();
    EXPECT_EQ(second.getParameter(0), 0.0f);
    EXPECT_EQ(plugin.getParameter(0), 1.0f);
    second.dispatch(effEditClose);
    pump();
    EXPECT_FALSE(classRegistered());
    // Registered again for the next window.
    ASSERT_TRUE(plugin.openIn(parent));
    EXPECT_TRUE(classRegistered());
    EXPECT_TRUE(shows());
    second.close();
}

}  // namespace
