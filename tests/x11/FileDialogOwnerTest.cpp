// The file dialog of an open editor belongs to the host's window: the chooser and its question are
// attached to the frame window's parent, which a real X server gives; closed, the dialog has no owner.
// Stand-in choosers on PATH record their arguments.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ZQ/Dlg/File/File.h"
#include "ZQ/Win/X11.h"
#include "tests/cfuncs/TestSupport.h"
#include "tests/support/Environment.h"
#include "tests/support/Program.h"
#include "tests/x11/XvfbFixture.h"

// Last: it brings Xlib, whose macros (None, Bool, ...) would clash with the headers above.
#include "tests/x11/ScreenSupport.h"

namespace {

namespace fs = std::filesystem;

const char presetFilter[] = "Preset file (*.qorv)\0*.qorv\0";

// Each call n of the stand-in records its name and arguments in calls/call<n>, prints the chosen
// name and succeeds.
class FileDialogOwner : public x11test::ServerSuite {
protected:
    void SetUp() override {
        X11TEST_REQUIRE_SERVER(serverUp, server);
        ASSERT_FALSE(scratch.path().empty());
        host = XOpenDisplay(nullptr);
        ASSERT_NE(host, nullptr) << std::getenv("DISPLAY") << " errno " << errno;
        parent = x11test::mappedWindow(host, 200, 236);
        ASSERT_NE(parent, 0u);
        tools = scratch.path() / "bin";
        calls = scratch.path() / "calls";
        fs::create_directory(tools);
        saved = zq_test::SavedEnvironment{"PATH", "ZQ_FAKE_DIALOG_DIR", "ZQ_FAKE_ANSWER"};
        setenv("PATH", tools.c_str(), 1);
        setenv("ZQ_FAKE_DIALOG_DIR", calls.c_str(), 1);
        // A bare name of an existing .bin file: saving asks the question as well.
        std::ofstream(scratch.path() / "existing.bin") << "x";
        setenv("ZQ_FAKE_ANSWER", (scratch.path() / "existing").c_str(), 1);
    }
    void TearDown() override {
        win.hwnd(0);
        if (host) {
            if (parent) XDestroyWindow(host, parent);
            XCloseDisplay(host);
        }
        saved = {};
    }

    void onlyTool(const std::string& name) {
        fs::remove_all(tools);
        fs::create_directory(tools);
        std::ofstream(tools / name) << "#!/bin/sh\n"
                                       "d=\"$ZQ_FAKE_DIALOG_DIR\"\n"
                                       "n=0\n"
                                       "while [ -e \"$d/call$n\" ]; do n=$((n+1)); done\n"
                                       "printf '%s\\0' \"${0##*/}\" \"$@\" > \"$d/call$n\"\n"
                                       "printf '%s\\n' \"$ZQ_FAKE_ANSWER\"\n";
        fs::permissions(tools / name, fs::perms::owner_all);
    }

    // The recorded calls, and a fresh record for the next ones.
    std::vector<std::vector<std::string>> takeCalls() {
        std::vector<std::vector<std::string>> all;
        for (int n = 0; fs::exists(calls / ("call" + std::to_string(n))); ++n)
            all.push_back(zq_test::nulSeparated(calls / ("call" + std::to_string(n))));
        fs::remove_all(calls);
        fs::create_directory(calls);
        return all;
    }

    ScratchFolder scratch;
    fs::path tools, calls;
    zq_test::SavedEnvironment saved;
    Display* host = nullptr;
    Window parent = 0;
    ZQ_Win_X11 win{200, 236};
};

// The owner's part of a recorded call: the arguments that name a window.
std::vector<std::string> attachment(const std::vector<std::string>& call) {
    std::vector<std::string> part;
    for (std::size_t i = 0; i < call.size(); ++i) {
        if (call[i].rfind("--attach=", 0) == 0) part.push_back(call[i]);
        if (call[i] == "--attach") {
            part.push_back(call[i]);
            if (i + 1 < call.size()) part.push_back(call[i + 1]);
        }
    }
    return part;
}

TEST_F(FileDialogOwner, ChooserAndQuestionAreAttachedToTheHostWindowWhileTheEditorIsOpen) {
    ASSERT_EQ(win.hwnd(parent), parent);
    const std::string id = std::to_string(parent);
    const struct {
        const char* tool;
        std::vector<std::string> attached;
    } cases[] = {{"zenity", {"--attach=" + id}}, {"kdialog", {"--attach", id}}};
    for (const auto& c : cases) {
        onlyTool(c.tool);
        takeCalls();
        ZQ_Dlg_File dialog(&win, presetFilter);
        EXPECT_NE(dialog.open(), nullptr) << c.tool;
        EXPECT_NE(dialog.save(), nullptr) << c.tool;
        const auto open = takeCalls();
        ASSERT_EQ(open.size(), 3u) << c.tool;  // the open chooser, the save chooser, its question
        for (const auto& call : open) EXPECT_EQ(attachment(call), c.attached) << call[1];

        // Closed, the editor has no host window; nor has a dialog without an owner.
        win.hwnd(0);
        EXPECT_NE(dialog.open(), nullptr);
        ZQ_Dlg_File unowned(nullptr, presetFilter);
        EXPECT_NE(unowned.open(), nullptr);
        for (const auto& call : takeCalls()) EXPECT_TRUE(attachment(call).empty()) << c.tool;
        ASSERT_EQ(win.hwnd(parent), parent);
    }
}

}  // namespace
