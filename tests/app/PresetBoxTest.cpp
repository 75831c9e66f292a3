// The boxes of failed preset loads and saves as the user sees them: shown through the desktop's
// dialog tool (a stand-in here that records its arguments), captioned "Error", with the error icon.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ZQ/Sound/Soundpipe.h"
#include "qorv/app/Application.h"
#include "qorv/app/Presets.h"
#include "tests/app/AppFixture.h"
#include "tests/cfuncs/TestSupport.h"
#include "tests/support/Environment.h"
#include "tests/support/Program.h"

namespace {

namespace fs = std::filesystem;

// Each case runs a real failed load or save while PATH holds one script under a dialog tool's
// name. The script writes the command line it was given to the log, and the test compares that
// log, argument by argument, with the expected one. The environment has to be in place before the
// application is initialised, and stays until the application is down.
class PresetBoxes : public InitialisedApp<> {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path().empty());
        tools = scratch.path() / "bin";
        fs::create_directory(tools);
        log = scratch.path() / "log";
        // Taken before the lines below change these variables, while their former values can still
        // be read.
        saved = zq_test::SavedEnvironment{"PATH", "DISPLAY", "ZQ_NO_DIALOGS", "ZQ_FAKE_DIALOG_LOG"};
        setenv("PATH", tools.c_str(), 1);
        setenv("DISPLAY", ":99", 1);  // the stand-in needs no server
        unsetenv("ZQ_NO_DIALOGS");
        setenv("ZQ_FAKE_DIALOG_LOG", log.c_str(), 1);
        InitialisedApp::SetUp();
    }
    void TearDown() override {
        InitialisedApp::TearDown();
        saved = {};
    }

    // Empties the folder first, so the name given here is the only tool that can be found. The
    // script logs its own name without the folder, then its arguments; printf reuses its format
    // for each one, so each ends in its own zero byte and spaces inside an argument don't split
    // it.
    void onlyTool(const std::string& name) {
        fs::remove_all(tools);
        fs::create_directory(tools);
        std::ofstream(tools / name)
            << "#!/bin/sh\nprintf '%s\\0' \"${0##*/}\" \"$@\" > \"$ZQ_FAKE_DIALOG_LOG\"\n";
        fs::permissions(tools / name, fs::perms::owner_all);
    }

    ScratchFolder scratch;
    fs::path tools, log;
    zq_test::SavedEnvironment saved;
};

TEST_F(PresetBoxes, FailuresShowTheErrorIcon) {
    // The folder "missing" is never created, so loading and saving both fail at opening the file,
    // whatever the user's permissions.
    const std::string missing = (scratch.path() / "missing" / "x.qorv").string();
    const struct {
        const char* tool;
        bool saving;
        std::vector<std::string> expected;
    } cases[] = {
        {"zenity",
         false,
         {"zenity", "--error", "--no-markup", "--title=Error", "--text=Cannot open this file."}},
        {"zenity",
         true,
         {"zenity", "--error", "--no-markup", "--title=Error", "--text=Cannot open preset file."}},
        {"kdialog", false, {"kdialog", "--title", "Error", "--error", "Cannot open this file."}},
        {"kdialog", true, {"kdialog", "--title", "Error", "--error", "Cannot open preset file."}},
    };
    for (const auto& c : cases) {
        onlyTool(c.tool);
        // Without this, a case whose tool is never started could pass on the record of the case
        // before.
        fs::remove(log);
        testing::internal::CaptureStderr();
        if (c.saving) {
            qorv::presets::saveTo(app, missing.c_str());
        } else {
            qorv::presets::loadFrom(app, missing.c_str());
        }
        // Ends the capture, which must happen before the next case starts another; the text itself
        // is not checked.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(zq_test::nulSeparated(log), c.expected) << c.tool << (c.saving ? " saving" : " loading");
    }
}

}  // namespace
