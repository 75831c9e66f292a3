// The stand-alone program's Win32 window for the tests: its menus read back through GetMenu and
// GetMenuItemInfoA, and a fixture that runs the window on a thread of the test with the drivers it
// chooses (Wine keeps a menu's items in the process that made it, so the window lives in this one).
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/win32/HostWindow.h"
#include "tests/host/StandaloneFakes.h"

namespace host_window_test {

using qorv::host::HostSetup;
using qorv::host::StandaloneHost;

using qorv::host::HostSetup;
using qorv::host::StandaloneHost;

struct MenuEntry {
    std::string text;
    UINT command = 0;
    bool separator = false, popup = false, radio = false, checked = false, grayed = false;
};

inline std::vector<MenuEntry> entries(HMENU menu) {
    std::vector<MenuEntry> result;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[128] = {};
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text;
        EXPECT_TRUE(GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) << "item " << i;
        MenuEntry entry;
        entry.text = text;
        entry.separator = (info.fType & MFT_SEPARATOR) != 0;
        entry.popup = info.hSubMenu != nullptr;
        entry.command = entry.popup ? 0 : info.wID;
        entry.radio = (info.fType & MFT_RADIOCHECK) != 0;
        entry.checked = (info.fState & MFS_CHECKED) != 0;
        entry.grayed = (info.fState & MFS_GRAYED) != 0;
        result.push_back(entry);
    }
    return result;
}

// The radio items at the top of a menu, with the positions of the checked ones.
inline std::vector<std::string> radioTexts(HMENU menu) {
    std::vector<std::string> texts;
    for (const MenuEntry& entry : entries(menu))
        if (entry.radio) texts.push_back(entry.text);
    return texts;
}
inline std::vector<int> checkedPositions(HMENU menu) {
    std::vector<int> positions;
    const auto all = entries(menu);
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].checked) positions.push_back(static_cast<int>(i));
    return positions;
}

inline std::mutex reportsMutex;
inline std::vector<std::string> reportMessages;
inline void keepReport(const char* file, int, const char*, const char*, const char*, const char* message) {
    std::lock_guard<std::mutex> held(reportsMutex);
    EXPECT_STREQ(file, "host");
    reportMessages.emplace_back(message);
}

// A visible "ZQWINDOW" of the given process, once its start-up is over.
inline HWND findMainWindow(DWORD process, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        for (HWND w = FindWindowExA(nullptr, nullptr, qorv::host::kMainWindowClass, nullptr); w;
             w = FindWindowExA(nullptr, w, qorv::host::kMainWindowClass, nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == process && IsWindowVisible(w)) return w;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

inline SIZE clientSize(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// The program's window on a thread of the test, with the real plug-in entry and the drivers chosen.
class HostWindowTest : public ::testing::Test {
protected:
    // `report` null sends the host's reports through ZQ_error_func, beside the drivers' own.
    void open(std::vector<qorv::host::DriverClass> driverClasses,
              AEffect* (*entry)(audioMasterCallback) = nullptr,
              qorv::host::ErrorReporter report = &keepReport) {
        {
            std::lock_guard<std::mutex> held(reportsMutex);
            reportMessages.clear();
        }
        HostSetup setup;
        setup.driverClasses = std::move(driverClasses);
        setup.report = report;
        setup.entry = entry;
        windowThread = std::thread([setup] { exitCode = qorv::host::runHostWindow(setup); });
        window = findMainWindow(GetCurrentProcessId(), std::chrono::seconds(20));
        ASSERT_NE(window, nullptr);
        bar = GetMenu(window);
        ASSERT_NE(bar, nullptr);
        audio = GetSubMenu(bar, 0);
        channel = GetSubMenu(bar, 1);
        mode = GetSubMenu(audio, GetMenuItemCount(audio) - 1);
        input = GetSubMenu(channel, GetMenuItemCount(channel) - 4);
    }
    void TearDown() override {
        if (window) PostMessageA(window, WM_CLOSE, 0, 0);
        if (windowThread.joinable()) {
            windowThread.join();
            EXPECT_EQ(exitCode, 0);
        }
        standalone_test::plans.clear();
    }
    void command(UINT number) { SendMessageA(window, WM_COMMAND, number, 0); }
    std::vector<std::string> reports() {
        std::lock_guard<std::mutex> held(reportsMutex);
        return reportMessages;
    }
    bool deleteGrayed() { return entries(channel).back().grayed; }

    std::thread windowThread;
    static inline int exitCode = -1;
    HWND window = nullptr;
    HMENU bar = nullptr, audio = nullptr, channel = nullptr, mode = nullptr, input = nullptr;
};

}  // namespace host_window_test
