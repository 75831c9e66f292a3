/*
 * Checks the text that error and message reports carry and the desktop dialogs that show them. The
 * first tests keep a CatchReports object alive, raise a report and compare the caption and text it
 * collected. The dialog tests point PATH at a folder of fake shell tools, make the call, and read
 * back from a log file which tool ran and with which arguments. They work through the process
 * environment, so the fixture saves the variables first, and the log is removed before each case
 * so that an old call is not mistaken for a new one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ZQ_cfuncs/DesktopDialog.h"
#include "ZQ_cfuncs/ZQ_cfuncs.h"
#include "tests/support/Environment.h"
#include "tests/support/Program.h"

namespace {

struct ReportCase {
    const char* file;
    int line;
    const char* proc;
    const char* date;
    const char* time;
    const char* message;
    const char* expected;
};

TEST(ErrorReport, LaysTheReportOutLineByLineUnderTheCaptionError) {
    const ReportCase cases[] = {
        {"ZQ/Pict/Picture.cpp", 118, "mapPicture", "Jul  8 2012", "18:53:45", "BGND",
         "Error: BGND\nFile: ZQ/Pict/Picture.cpp\nLine: 118\nProc: mapPicture\nDate: Jul  8 2012\nTime: "
         "18:53:45"},
        {"a.cpp", -1, "", "Jan 31 2024", "00:00:00", "",
         "Error: \nFile: a.cpp\nLine: -1\nProc: \nDate: Jan 31 2024\nTime: 00:00:00"},
        // The message is data, never a format: '%' and line breaks come through as they are.
        {"b.cpp", 7, "open", "d", "t", "100% %s %n\nsecond line",
         "Error: 100% %s %n\nsecond line\nFile: b.cpp\nLine: 7\nProc: open\nDate: d\nTime: t"},
        {nullptr, 0, nullptr, nullptr, nullptr, nullptr,
         "Error: (null)\nFile: (null)\nLine: 0\nProc: (null)\nDate: (null)\nTime: (null)"},
    };
    for (const ReportCase& c : cases) {
        // Made anew for each case: the check for exactly one report would fail on the second pass
        // if the first case's report were still listed.
        CatchReports catcher;
        ZQ_error_func(c.file, c.line, c.proc, c.date, c.time, c.message);
        ASSERT_EQ(CatchReports::reports().size(), 1u) << c.expected;
        EXPECT_EQ(CatchReports::reports()[0].caption, "ERROR");
        EXPECT_EQ(CatchReports::reports()[0].text, c.expected);
    }
}

TEST(ErrorReport, CutsAReportToFitItsBufferOf4096Bytes) {
    const std::string tail = "\nFile: f\nLine: 1\nProc: p\nDate: d\nTime: t";
    // Here 7 + 40 = 47 bytes, so the three messages are 4048, 4049 and 99953 characters long and
    // the whole reports come out at exactly the lengths listed.
    const std::size_t overhead = std::string("Error: ").size() + tail.size();
    // Lengths of the whole report: just fitting (with its terminating zero), one byte over, far over.
    for (std::size_t reportLength : {std::size_t{4095}, std::size_t{4096}, std::size_t{100000}}) {
        const std::string message(reportLength - overhead, 'x');
        const std::string full = "Error: " + message + tail;
        CatchReports catcher;
        ZQ_error_func("f", 1, "p", "d", "t", message.c_str());
        ASSERT_EQ(CatchReports::reports().size(), 1u);
        // 4095 bytes of text and the terminating zero fill the buffer. The 4095-byte report comes
        // through whole, and the 4096-byte one loses just its last character, the t of the time.
        EXPECT_EQ(CatchReports::reports()[0].text, full.substr(0, 4095)) << "report length " << reportLength;
    }
}

TEST(ErrorReport, StandardErrorGetsEveryReportEvenWhenCaught) {
    CatchReports catcher;
    testing::internal::CaptureStderr();
    ZQ_message_box("Preset", "Cannot load the preset");
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "Preset\nCannot load the preset\n");
    ASSERT_EQ(CatchReports::reports().size(), 1u);
    EXPECT_EQ(CatchReports::reports()[0].caption, "Preset");
    EXPECT_EQ(CatchReports::reports()[0].text, "Cannot load the preset");
}

// Fake dialog tools in a folder of their own that make up the whole PATH. Each records its name and
// arguments, NUL-separated, in the log, after a pause that shows whether the caller waited.
class DesktopDialogTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        tools_ = folder_.path() / "bin";
        std::filesystem::create_directory(tools_);
        log_ = folder_.path() / "log";
        // Saved before the setenv calls below, as saving afterwards would record the fake PATH.
        // The display variables and ZQ_NO_DIALOGS are listed because tests change them later.
        saved_ = zq_test::SavedEnvironment{"PATH", "DISPLAY", "WAYLAND_DISPLAY", "ZQ_NO_DIALOGS",
                                           "ZQ_FAKE_DIALOG_LOG"};
        setenv("PATH", tools_.c_str(), 1);
        setenv("ZQ_FAKE_DIALOG_LOG", log_.c_str(), 1);
    }
    void TearDown() override { saved_ = {}; }

    void addTool(const std::string& name, bool executable = true) {
        const auto path = tools_ / name;
        // The unnamed stream is destroyed at the end of this statement, so the script is written
        // and closed before its mode is set and before it is run.
        std::ofstream(path)
            << "#!/bin/sh\n/bin/sleep 0.1\nprintf '%s\\0' \"${0##*/}\" \"$@\" > \"$ZQ_FAKE_DIALOG_LOG\"\n";
        chmod(path.c_str(), executable ? 0755 : 0644);
    }

    // What the tool that ran was called with (its name first), or nothing when none ran.
    std::vector<std::string> recordedCall() const { return zq_test::nulSeparated(log_); }

    ScratchFolder folder_;
    std::filesystem::path tools_;
    std::filesystem::path log_;
    zq_test::SavedEnvironment saved_;
};

// Characters a shell would act on; they must reach the tool untouched, as one argument.
const char* const trickyText = "Error: $(touch pwned) `id`; a|b & c > d\n'single' \"double\" * \\";

TEST_F(DesktopDialogTest, RunsTheFirstToolFoundWithTheTextAsOneArgument) {
    using zq::BoxIcon;
    struct Case {
        std::vector<std::string> executable;
        std::vector<std::string> notExecutable;
        const char* caption;
        BoxIcon icon;
        std::vector<std::string> expected;  // empty: no tool runs
    };
    // A std::string, because adding trickyText to a literal such as "--text=" would add two
    // pointers, which does not compile.
    const std::string text = trickyText;
    // Together the rows fix the order of preference: zenity, then kdialog, then xmessage, with a
    // file that is not executable passed over. zenity gets its title and text joined to the option
    // names, while the other two take them as separate arguments.
    const Case cases[] = {
        {{"zenity", "kdialog", "xmessage"},
         {},
         "ERROR",
         BoxIcon::error,
         {"zenity", "--error", "--no-markup", "--title=ERROR", "--text=" + text}},
        {{"zenity"},
         {},
         "Preset",
         BoxIcon::information,
         {"zenity", "--info", "--no-markup", "--title=Preset", "--text=" + text}},
        // The icon follows the argument, not the caption.
        {{"zenity"},
         {},
         "Error",
         BoxIcon::error,
         {"zenity", "--error", "--no-markup", "--title=Error", "--text=" + text}},
        {{"zenity"},
         {},
         "ERROR",
         BoxIcon::information,
         {"zenity", "--info", "--no-markup", "--title=ERROR", "--text=" + text}},
        {{"kdialog", "xmessage"},
         {"zenity"},
         "ERROR",
         BoxIcon::error,
         {"kdialog", "--title", "ERROR", "--error", text}},
        {{"kdialog"}, {}, "Preset", BoxIcon::information, {"kdialog", "--title", "Preset", "--msgbox", text}},
        {{"xmessage"}, {}, "ERROR", BoxIcon::error, {"xmessage", "-title", "ERROR", "-buttons", "OK", text}},
        {{}, {"zenity", "kdialog", "xmessage"}, "ERROR", BoxIcon::error, {}},
    };
    for (const Case& c : cases) {
        // A tool left from the case before could be preferred to the one wanted now: the kdialog
        // of the sixth case would run in the seventh, which expects xmessage.
        std::filesystem::remove_all(tools_);
        std::filesystem::create_directory(tools_);
        std::filesystem::remove(log_);
        for (const std::string& tool : c.executable) addTool(tool);
        for (const std::string& tool : c.notExecutable) addTool(tool, false);

        // The return value has to agree with the log: true when a tool is expected to run, false
        // when none of the files is executable.
        EXPECT_EQ(zq::showDesktopDialog(c.caption, trickyText, c.icon), !c.expected.empty());
        EXPECT_EQ(recordedCall(), c.expected) << "with " << c.executable.size() << " tools";
    }
}

TEST_F(DesktopDialogTest, ErrorBoxesCarryTheErrorIconAndMessageBoxesTheInformationIcon) {
    setenv("DISPLAY", ":99", 1);  // the stand-in tool needs no server
    unsetenv("ZQ_NO_DIALOGS");
    addTool("zenity");
    const struct {
        const char* about;
        void (*show)();
        std::vector<std::string> expected;
    } cases[] = {
        {"error report",
         [] { ZQ_error_func("f", 1, "p", "d", "t", "m"); },
         {"zenity", "--error", "--no-markup", "--title=ERROR",
          "--text=Error: m\nFile: f\nLine: 1\nProc: p\nDate: d\nTime: t"}},
        {"error box",
         [] { ZQ_error_box("Error", "Cannot open this file."); },
         {"zenity", "--error", "--no-markup", "--title=Error", "--text=Cannot open this file."}},
        {"message box",
         [] { ZQ_message_box("Preset", "Saved."); },
         {"zenity", "--info", "--no-markup", "--title=Preset", "--text=Saved."}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(log_);
        testing::internal::CaptureStderr();
        c.show();
        // Ends the capture, which must happen before the next pass starts another, and drops the
        // text, since only the tool's arguments count here.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(recordedCall(), c.expected) << c.about;
    }
}

TEST_F(DesktopDialogTest, MessageBoxShowsADialogOnlyOnAReachableDesktopWithDialogsOn) {
    struct Case {
        const char* display;  // null: unset
        const char* wayland;
        const char* noDialogs;
        bool caught;
        bool shown;
    };
    // Either display variable is enough on its own, as the first two rows show. With a display
    // present, ZQ_NO_DIALOGS set to 1 still keeps the dialog away, and so does a live CatchReports
    // in the last row.
    const Case cases[] = {
        {":99", nullptr, nullptr, false, true},
        {nullptr, "wayland-0", nullptr, false, true},
        {"", "", nullptr, false, false},
        {nullptr, nullptr, nullptr, false, false},
        {":99", nullptr, "1", false, false},
        {":99", nullptr, "", false, false},
        {":99", "wayland-0", nullptr, true, false},
    };
    addTool("zenity");
    // Null stands for a variable that is removed, which is not the same as setting it; setenv
    // itself must not be given a null value.
    const auto setOrUnset = [](const char* name, const char* value) {
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    };
    for (const Case& c : cases) {
        std::filesystem::remove(log_);
        setOrUnset("DISPLAY", c.display);
        setOrUnset("WAYLAND_DISPLAY", c.wayland);
        setOrUnset("ZQ_NO_DIALOGS", c.noDialogs);
        // The optional lets a catcher exist only in the cases that ask for one. It lives to the
        // end of the pass, so it covers both the call and the check of reports() below.
        std::optional<CatchReports> catcher;
        if (c.caught) catcher.emplace();

        testing::internal::CaptureStderr();
        ZQ_message_box("ERROR", "text");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR\ntext\n");
        EXPECT_EQ(!recordedCall().empty(), c.shown)
            << "DISPLAY=" << (c.display ? c.display : "unset")
            << " WAYLAND_DISPLAY=" << (c.wayland ? c.wayland : "unset")
            << " ZQ_NO_DIALOGS=" << (c.noDialogs ? c.noDialogs : "unset") << (c.caught ? " caught" : "");
        if (c.caught) {
            EXPECT_EQ(CatchReports::reports().size(), 1u);
        }
    }
}

}  // namespace
