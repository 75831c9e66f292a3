// The error reporter's box on Windows: with dialogs on, the report is a message box of the system's,
// captioned "ERROR", and the reporter returns once it is closed. Needs a display for Wine to show it on
// (scripts/test-windows.sh gives one); it shares Wine's desktop with the editor's tests, one at a time.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ZQ_cfuncs/ZQ_cfuncs.h"

namespace {

// The texts of a dialog's static controls, where a message box shows its message.
std::vector<std::string> staticTexts(HWND dialog) {
    std::vector<std::string> texts;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM into) -> BOOL {
            char kind[32] = {};
            GetClassNameA(child, kind, sizeof kind);
            if (lstrcmpiA(kind, "Static") == 0) {
                char text[4096] = {};
                GetWindowTextA(child, text, sizeof text);
                reinterpret_cast<std::vector<std::string>*>(into)->push_back(text);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

TEST(WindowsErrorReport, ShowsAMessageBoxCaptionedErrorAndReturnsWhenItIsClosed) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for the box";
    _putenv("ZQ_NO_DIALOGS=");
    std::atomic<bool> returned{false};
    testing::internal::CaptureStderr();
    std::thread reporter([&] {
        ZQ_error_func("Source.cpp", 7, "proc", "Jul  8 2012", "18:53:45", "Cannot read file");
        returned = true;
    });
    HWND box = nullptr;
    for (int i = 0; i < 1000 && box == nullptr; ++i) {
        box = FindWindowA(nullptr, "ERROR");
        if (box == nullptr) Sleep(10);
    }
    std::vector<std::string> texts;
    if (box != nullptr) {
        texts = staticTexts(box);
        Sleep(100);
        EXPECT_FALSE(returned) << "the reporter waits for the box";
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    reporter.join();
    testing::internal::GetCapturedStderr();
    _putenv("ZQ_NO_DIALOGS=1");
    ASSERT_NE(box, nullptr) << "no window captioned ERROR appeared";
    EXPECT_TRUE(returned);
    const std::string expected =
        "Error: Cannot read file\nFile: Source.cpp\nLine: 7\nProc: proc\nDate: Jul  8 2012\nTime: 18:53:45";
    bool shown = false;
    for (const std::string& text : texts) shown = shown || text == expected;
    EXPECT_TRUE(shown) << (texts.empty() ? "no text" : texts.back());
}

}  // namespace
