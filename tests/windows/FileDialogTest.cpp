// The file dialogs on Windows, answered by a helper thread as a user would answer them: the title and
// the filter, the owner window, the last path offered again, a missing file refused on opening and the
// question before an existing file is replaced on saving.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "ZQ/Dlg/File/File.h"
#include "ZQ/Win/Win32.h"

namespace {

// Each test starts a User thread and then calls open() or save(), which blocks the test's own
// thread in a modal loop until that User answers. The User finds the box by polling the test
// thread's windows, reads or fills its controls and posts a button command. Results come back
// through variables captured by reference, checked once the User's scope has closed. The filter
// itself is pairs of label and pattern; the written \0 at its end plus the literal's own
// terminator make the double null that ends a Win32 filter list.
constexpr char kFilter[] = "Preset file (*.qorv)\0*.qorv\0";
// The file name's box in the common dialog, and its file types' box.
constexpr int kFileName = 0x47C, kFileTypes = 0x470;

struct Found {
    HWND fileDialog = nullptr;
    HWND messageBox = nullptr;
};

// Called once per top-level window of the thread. File dialogs and message boxes share the class
// "#32770", so the file name control tells them apart: a box without it counts as a message box.
// TRUE keeps the enumeration going, so a later match of the same kind replaces an earlier one.
BOOL CALLBACK collect(HWND window, LPARAM context) {
    auto* found = reinterpret_cast<Found*>(context);
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    // A class name too long for the buffer arrives truncated to 15 characters, which still cannot
    // equal the 6 of "#32770". Hidden dialogs are passed over until they are shown.
    if (std::string(className) != "#32770" || !IsWindowVisible(window)) return TRUE;
    (GetDlgItem(window, kFileName) ? found->fileDialog : found->messageBox) = window;
    return TRUE;
}

// The dialog boxes that `thread` shows now.
Found boxesOf(DWORD thread) {
    Found found;
    EnumThreadWindows(thread, &collect, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Waits (bounded) for a box of `thread` that `pick` chooses.
HWND waitFor(DWORD thread, HWND Found::*pick) {
    // Gives null after ten seconds without a match, so every caller tests the result.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (HWND w = boxesOf(thread).*pick) return w;
        Sleep(20);
    }
    return nullptr;
}

std::string textOf(HWND dialog, int item) {
    char text[4096] = {};
    GetDlgItemTextA(dialog, item, text, sizeof text);
    return text;
}

std::string titleOf(HWND window) {
    char text[128] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Answers the dialogs that the calling thread is about to show, on a thread of its own.
class User {
public:
    // The init-capture evaluates GetCurrentThreadId() on the constructing thread; called inside
    // the lambda's body it would give the helper's own id, whose windows are not the ones sought.
    explicit User(std::function<void(DWORD)> script)
        : thread_([script, caller = GetCurrentThreadId()] { script(caller); }) {}
    // Joining here means that the script's writes are complete after the enclosing block, also
    // when an ASSERT leaves it early.
    ~User() { thread_.join(); }

private:
    std::thread thread_;
};

// The text is set synchronously, so the name is in place before OK is handled. OK is posted, not
// sent: it may raise a nested message box, and a sending thread would wait for a box that only it
// can answer.
void typeAndConfirm(HWND dialog, const std::string& name) {
    SetDlgItemTextA(dialog, kFileName, name.c_str());
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

class FileDialogs : public testing::Test {
protected:
    void SetUp() override {
        char base[MAX_PATH];
        ASSERT_GT(GetTempPathA(sizeof base, base), 0u);
        // GetTempPathA's result already ends in a backslash; the process id keeps simultaneous
        // runs apart.
        folder = std::string(base) + "zq-dialog-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
        existing = folder + "\\kept.qorv";
        FILE* f = std::fopen(existing.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("preset", f);
        std::fclose(f);
    }
    void TearDown() override {
        // The file goes first, since RemoveDirectoryA fails on a folder that is not empty.
        DeleteFileA(existing.c_str());
        RemoveDirectoryA(folder.c_str());
    }

    std::string folder, existing;
};

TEST_F(FileDialogs, OpenShowsTheTitleAndFilterOwnedByTheHostsWindowAndOffersTheLastPathAgain) {
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 0, 0, 200, 236, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(host, nullptr) << "no window: Wine needs a display (the private Xvfb's DISPLAY)";
    ZQ_Win_Win32 frame(200, 236);
    ASSERT_EQ(frame.hwnd(host), host);
    ZQ_Dlg_File dialog(&frame, kFilter);

    std::string title, types, initial;
    HWND owner = nullptr;
    {
        User user([&](DWORD caller) {
            HWND box = waitFor(caller, &Found::fileDialog);
            if (!box) return;
            title = titleOf(box);
            types = textOf(box, kFileTypes);
            owner = GetWindow(box, GW_OWNER);
            typeAndConfirm(box, existing);
        });
        const char* chosen = dialog.open();
        ASSERT_NE(chosen, nullptr);
        EXPECT_STRCASEEQ(chosen, existing.c_str());
    }
    EXPECT_EQ(title, "File preset");
    EXPECT_EQ(types, "Preset file (*.qorv)");
    EXPECT_EQ(owner, host);
    {
        User user([&](DWORD caller) {
            HWND box = waitFor(caller, &Found::fileDialog);
            if (!box) return;
            // Read before anything is typed, so this is the name the dialog itself offers.
            initial = textOf(box, kFileName);
            PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(dialog.open(), nullptr);  // cancelled
    }
    EXPECT_NE(initial.find("kept.qorv"), std::string::npos) << initial;
    EXPECT_STRCASEEQ(dialog.path, existing.c_str());  // a cancel keeps the last path
    frame.hwnd(nullptr);
    DestroyWindow(host);
}

TEST_F(FileDialogs, OpenRefusesAMissingFileAndSaveAsksBeforeReplacing) {
    ZQ_Dlg_File dialog(nullptr, kFilter);
    bool refused = false;
    {
        User user([&](DWORD caller) {
            HWND box = waitFor(caller, &Found::fileDialog);
            if (!box) return;
            typeAndConfirm(box, folder + "\\missing.qorv");
            // The dialog says so and stays; the user gives up.
            if (HWND said = waitFor(caller, &Found::messageBox)) {
                refused = true;
                PostMessageA(said, WM_COMMAND, IDOK, 0);
            }
            // Leaves the message box time to close before the file dialog under it is cancelled.
            Sleep(100);
            PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(dialog.open(), nullptr);
    }
    EXPECT_TRUE(refused);
    // A refused name is not kept as the last path.
    EXPECT_STREQ(dialog.path, "");

    for (const bool replace : {false, true}) {
        bool asked = false;
        {
            User user([&](DWORD caller) {
                HWND box = waitFor(caller, &Found::fileDialog);
                if (!box) return;
                typeAndConfirm(box, existing);
                if (HWND question = waitFor(caller, &Found::messageBox)) {
                    asked = true;
                    PostMessageA(question, WM_COMMAND, replace ? IDYES : IDNO, 0);
                }
                // After No the file dialog stays open and needs a Cancel to make save() return;
                // after Yes it closes by itself.
                if (!replace) {
                    Sleep(100);
                    PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
                }
            });
            const char* chosen = dialog.save();
            if (replace) {
                ASSERT_NE(chosen, nullptr);
                EXPECT_STRCASEEQ(chosen, existing.c_str());
            } else {
                EXPECT_EQ(chosen, nullptr);
            }
        }
        EXPECT_TRUE(asked) << replace;
    }
}

}  // namespace
