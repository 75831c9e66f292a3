/*
 * Runs the open and save dialogs against fake zenity and kdialog scripts and checks the path
 * handed back, the processes started and their arguments. Test and script talk through numbered
 * files: answers() lays out what each call prints and how it exits, the script records its own
 * arguments, and calls() reads them back. A test therefore picks the tools, sets the answers,
 * opens the dialog and only then reads the calls. The scripts are found through PATH, which
 * belongs to the whole process, so these tests cannot run side by side in threads.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ZQ/Dlg/File/File.h"
#include "tests/support/Environment.h"
#include "tests/support/Program.h"

namespace {

namespace fs = std::filesystem;

// The preset filter as the application gives it: the literal's own zero ends the list.
const char presetFilter[] = "Preset file (*.qorv)\0*.qorv\0";

// Stand-in choosers in a folder that is the whole PATH. Call n records its name and arguments,
// NUL-separated, in calls/call<n>, prints calls/out<n> if there is one and exits with calls/exit<n> (0
// without one).
class FileDialogTest : public testing::Test {
protected:
    // mkdtemp writes the final name over the X characters, so it needs a writable string. If it
    // fails, the assertion leaves with scratch_ still empty, and TearDown, which runs even then,
    // has nothing to remove.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zq_dlg_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
        tools_ = scratch_ / "bin";
        calls_ = scratch_ / "calls";
        files_ = scratch_ / "files";
        fs::create_directory(tools_);
        fs::create_directory(calls_);
        fs::create_directory(files_);
        // Has to come before the two setenv calls, while both variables still hold their earlier
        // values.
        saved_ = zq_test::SavedEnvironment{"PATH", "ZQ_FAKE_DIALOG_DIR"};
        // With a single folder in PATH a real zenity or kdialog on the machine cannot be started
        // by name. It also hides the usual commands, which is why the script calls /bin/cat by its
        // full path.
        setenv("PATH", tools_.c_str(), 1);
        setenv("ZQ_FAKE_DIALOG_DIR", calls_.c_str(), 1);
    }
    void TearDown() override {
        saved_ = {};
        std::error_code ignored;
        if (!scratch_.empty()) fs::remove_all(scratch_, ignored);
    }

    // Replaces the whole set of tools, so nothing from an earlier round of a loop stays behind.
    // The names in `other` exist in PATH but cannot be executed.
    void onlyTools(const std::vector<std::string>& executable, const std::vector<std::string>& other = {}) {
        fs::remove_all(tools_);
        fs::create_directory(tools_);
        for (const std::string& name : executable) addTool(name, true);
        for (const std::string& name : other) addTool(name, false);
    }
    void addTool(const std::string& name, bool executable) {
        const fs::path tool = tools_ / name;
        // The script takes the first number without a call file as its own. printf repeats its
        // format for each argument and ends each with a zero byte, so arguments with spaces or
        // newlines stay whole: zenity --question is recorded as "zenity", "--question". The
        // temporary stream closes the file at the end of the statement, before the mode is set and
        // before anything runs it.
        std::ofstream(tool) << "#!/bin/sh\n"
                               "d=\"$ZQ_FAKE_DIALOG_DIR\"\n"
                               "n=0\n"
                               "while [ -e \"$d/call$n\" ]; do n=$((n+1)); done\n"
                               "printf '%s\\0' \"${0##*/}\" \"$@\" > \"$d/call$n\"\n"
                               "if [ -e \"$d/out$n\" ]; then /bin/cat \"$d/out$n\"; fi\n"
                               "if [ -e \"$d/exit$n\" ]; then exit \"$(/bin/cat \"$d/exit$n\")\"; fi\n";
        chmod(tool.c_str(), executable ? 0755 : 0644);
    }

    // Forgets earlier calls; the next call n prints outputs[n] and exits with exits[n].
    void answers(const std::vector<std::string>& outputs, const std::vector<int>& exits) {
        // Removing the records also restarts the numbering: the next script run finds no call0 and
        // becomes call 0.
        fs::remove_all(calls_);
        fs::create_directory(calls_);
        // `exits` needs at least as many entries as `outputs`. A call beyond the prepared ones
        // prints nothing and exits with 0.
        for (std::size_t n = 0; n < outputs.size(); ++n) {
            std::ofstream(calls_ / ("out" + std::to_string(n))) << outputs[n];
            std::ofstream(calls_ / ("exit" + std::to_string(n))) << exits[n];
        }
    }

    // The numbers have no gaps, since a script takes the first free one, so the first missing file
    // ends the list. Element 0 of each call is the tool's name without its folder.
    std::vector<std::vector<std::string>> calls() const {
        std::vector<std::vector<std::string>> all;
        for (int n = 0;; ++n) {
            const fs::path call = calls_ / ("call" + std::to_string(n));
            if (!fs::exists(call)) return all;
            all.push_back(zq_test::nulSeparated(call));
        }
    }

    // "@" in `text` stands for the folder of test files.
    std::string inFiles(std::string text) const {
        // Replaces one @ per pass, so an answer of two lines such as "@/a.qorv\n@/b.qorv\n" gets
        // the folder in both.
        for (std::size_t at; (at = text.find('@')) != std::string::npos;)
            text.replace(at, 1, files_.string());
        return text;
    }
    // The dialog only has to find the file; its single byte of content is never looked at.
    void touch(const std::string& name) const { std::ofstream(files_ / name) << "x"; }

    fs::path scratch_, tools_, calls_, files_;
    zq_test::SavedEnvironment saved_;
};

// Building a std::string from a null pointer is undefined, so "no file" gets a printable text that
// can be compared like a path.
std::string describe(const char* result) { return result != nullptr ? result : "(none)"; }

TEST_F(FileDialogTest, OpenReturnsOnlyAnExistingFile) {
    touch("a.qorv");
    touch("b.qorv");
    touch("preset.bin");
    struct Case {
        const char* output;
        int exit;
        const char* expected;  // null: none
    };
    // The exit code outweighs the output: an existing path printed with exit 1 or 255 still counts
    // as no choice. The closing newline is optional, but a second line makes the answer invalid
    // even though both files exist.
    const Case cases[] = {
        {"@/a.qorv\n", 0, "@/a.qorv"},
        {"@/a.qorv", 0, "@/a.qorv"},
        {"@/missing.qorv\n", 0, nullptr},
        {"@/preset\n", 0, "@/preset.bin"},  // a typed bare name stands for the name with bin
        {"@/missing\n", 0, nullptr},
        {"@\n", 0, nullptr},  // a folder
        {"", 1, nullptr},     // cancel
        {"@/a.qorv\n", 1, nullptr},
        {"@/a.qorv\n", 255, nullptr},
        {"", 0, nullptr},
        {"@/a.qorv\n@/b.qorv\n", 0, nullptr},
    };
    for (const std::string tool : {"zenity", "kdialog"}) {
        onlyTools({tool});
        for (const Case& c : cases) {
            answers({inFiles(c.output)}, {c.exit});
            // A new dialog for each case, so that no path chosen in an earlier case can be
            // mistaken for this one's answer.
            ZQ_Dlg_File dialog(nullptr, presetFilter);
            const char* chosen = dialog.open();
            const std::string expected = c.expected != nullptr ? inFiles(c.expected) : "(none)";
            EXPECT_EQ(describe(chosen), expected) << tool << " answering " << c.output << " exit " << c.exit;
            if (chosen != nullptr) {
                // This compares addresses: the result is the dialog's own path and not a copy, so
                // it must not be used once the dialog is gone.
                EXPECT_EQ(chosen, dialog.path);
            }
            // An answer that is turned down does not bring the chooser up a second time.
            EXPECT_EQ(calls().size(), 1u);
        }
    }
}

TEST_F(FileDialogTest, SaveCompletesABareNameWithBinAndAsksBeforeReplacingThatName) {
    touch("a.qorv");
    touch("existing.bin");
    // A folder with a dot in its name. Only the last part of a path decides whether an ending is
    // present, so "@/v1.2/name" still becomes "name.bin".
    fs::create_directory(files_ / "v1.2");
    struct Case {
        const char* output;
        int exit;
        int questionExit;      // -1: no question may be asked
        const char* expected;  // null: none
    };
    // A leading dot does not count as an ending either, so ".hidden" gets one, while "my.preset"
    // has one and stays. For "@/existing" the chooser could only ask about the typed name, which
    // is not there; "existing.bin" is, so the dialog must ask itself. Exit 0 means yes, 1 means
    // no.
    const Case cases[] = {
        {"@/new.qorv\n", 0, -1, "@/new.qorv"},
        {"@/new\n", 0, -1, "@/new.bin"},
        {"@/my.preset\n", 0, -1, "@/my.preset"},
        {"@/.hidden\n", 0, -1, "@/.hidden.bin"},
        {"@/v1.2/name\n", 0, -1, "@/v1.2/name.bin"},
        {"@/a.qorv\n", 0, -1, "@/a.qorv"},  // the chooser itself confirmed replacing it
        {"@/existing\n", 0, 0, "@/existing.bin"},
        {"@/existing\n", 0, 1, nullptr},
        {"@/no folder/x.qorv\n", 0, -1, nullptr},
        {"@/v1.2\n", 0, -1, nullptr},  // a folder
        {"", 1, -1, nullptr},
        {"@/new.qorv\n", 1, -1, nullptr},
        {"@/new\n@/other\n", 0, -1, nullptr},
    };
    for (const std::string tool : {"zenity", "kdialog"}) {
        onlyTools({tool});
        for (const Case& c : cases) {
            // The second answer belongs to the question. Where none is expected, -1 becomes 0, so
            // a stray question would be answered with yes and then be caught by the number of
            // calls.
            answers({inFiles(c.output), ""}, {c.exit, std::max(c.questionExit, 0)});
            ZQ_Dlg_File dialog(nullptr, presetFilter);
            const char* chosen = dialog.save();
            const std::string expected = c.expected != nullptr ? inFiles(c.expected) : "(none)";
            const std::string about = tool + " answering " + c.output;
            EXPECT_EQ(describe(chosen), expected) << about;
            const auto made = calls();
            if (c.questionExit < 0) {
                EXPECT_EQ(made.size(), 1u) << about;
                continue;
            }
            // The question names the completed file, not the name that was typed, because the
            // completed one would be replaced.
            const std::string question =
                inFiles("@/existing.bin already exists.\nDo you want to replace it?");
            // Without --no-markup zenity would read characters such as & or < in a path as markup.
            const std::vector<std::string> asked =
                tool == "zenity" ? std::vector<std::string>{"zenity", "--question", "--no-markup",
                                                            "--title=File preset", "--text=" + question}
                                 : std::vector<std::string>{"kdialog", "--title", "File preset",
                                                            "--warningyesno", question};
            // Fatal, because the next line reads the second call.
            ASSERT_EQ(made.size(), 2u) << about;
            EXPECT_EQ(made[1], asked);
        }
    }
    EXPECT_FALSE(fs::exists(files_ / "new.bin"));  // the dialog only names the file
}

// Characters a shell would act on; they must reach the tool untouched, as one argument.
const char* const trickyName = "$(touch pwned) `id`; a|b & c > d 'single' \"double\" * \\.qorv";

TEST_F(FileDialogTest, OffersTheLastPathAgainWithTitleAndFilterAsOneArgumentEach) {
    // The file must exist for open() to return it. Its own .qorv ending keeps save() from
    // completing the name and asking, so each dialog makes exactly one call.
    touch(trickyName);
    const std::string tricky = (files_ / trickyName).string();
    const std::string folder = fs::current_path().string() + "/";
    struct Case {
        const char* tool;
        bool saving;
        std::vector<std::string> expected;  // "<initial>" stands for the offered name
    };
    const Case cases[] = {
        {"zenity",
         false,
         {"zenity", "--file-selection", "--title=File preset", "--filename=<initial>",
          "--file-filter=Preset file (*.qorv) | *.qorv"}},
        {"zenity",
         true,
         {"zenity", "--file-selection", "--save", "--confirm-overwrite", "--title=File preset",
          "--filename=<initial>", "--file-filter=Preset file (*.qorv) | *.qorv"}},
        {"kdialog",
         false,
         {"kdialog", "--title", "File preset", "--getopenfilename", "<initial>",
          "*.qorv|Preset file (*.qorv)"}},
        {"kdialog",
         true,
         {"kdialog", "--title", "File preset", "--getsavefilename", "<initial>",
          "*.qorv|Preset file (*.qorv)"}},
    };
    // The call is taken by value, so the expected list can be filled in again with another name.
    // The marker is 9 characters long and may be a whole argument, as for kdialog, or the end of
    // one, as in "--filename=<initial>".
    const auto withInitial = [](std::vector<std::string> call, const std::string& initial) {
        for (std::string& argument : call) {
            const std::size_t at = argument.find("<initial>");
            if (at != std::string::npos) argument.replace(at, 9, initial);
        }
        return call;
    };
    for (const Case& c : cases) {
        onlyTools({c.tool});
        // A chosen path, then a cancelled dialog, then one more: the last chosen path stays on offer.
        answers({tricky + "\n", "", ""}, {0, 1, 1});
        // One dialog serves all three rounds, since the path it remembers between calls is what is
        // tested. A cancel returns null but must not clear that path.
        ZQ_Dlg_File dialog(nullptr, presetFilter);
        for (int n = 0; n < 3; ++n) {
            const char* chosen = c.saving ? dialog.save() : dialog.open();
            EXPECT_EQ(describe(chosen), n == 0 ? tricky : "(none)");
        }
        const auto made = calls();
        ASSERT_EQ(made.size(), 3u);
        EXPECT_EQ(made[0], withInitial(c.expected, folder)) << "before any choice: the working folder";
        EXPECT_EQ(made[1], withInitial(c.expected, tricky));
        EXPECT_EQ(made[2], withInitial(c.expected, tricky));
        EXPECT_STREQ(dialog.path, tricky.c_str());
    }
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(files_ / "pwned"));
}

TEST_F(FileDialogTest, GivesEveryPairOfTheFilterList) {
    // The list is made of description and pattern pairs, each string ended by a zero. The
    // literal's own closing zero then follows directly and reads as an empty string, which ends
    // the list. In `unpaired` that empty string stands where the last pattern would be, so the
    // lonely description is dropped.
    const char twoTypes[] = "Preset file (*.qorv)\0*.qorv\0Old presets\0*.bin;*.dat\0";
    const char unpaired[] = "Preset file (*.qorv)\0*.qorv\0Lonely description\0";
    struct Case {
        const char* tool;
        const char* filter;
        std::vector<std::string> filterArguments;
    };
    // zenity gets one argument for each pair, description first. kdialog gets a single argument
    // with the pattern first and the pairs separated by newlines. Both want spaces between
    // patterns where the list has semicolons: "*.bin;*.dat" becomes "*.bin *.dat".
    const Case cases[] = {
        {"zenity",
         twoTypes,
         {"--file-filter=Preset file (*.qorv) | *.qorv", "--file-filter=Old presets | *.bin *.dat"}},
        {"kdialog", twoTypes, {"*.qorv|Preset file (*.qorv)\n*.bin *.dat|Old presets"}},
        {"zenity", unpaired, {"--file-filter=Preset file (*.qorv) | *.qorv"}},
        {"kdialog", unpaired, {"*.qorv|Preset file (*.qorv)"}},
        {"zenity", nullptr, {}},
        {"kdialog", nullptr, {}},
        {"zenity", "", {}},
    };
    for (const Case& c : cases) {
        onlyTools({c.tool});
        // A cancelled dialog is enough here, as only the arguments are examined.
        answers({""}, {1});
        ZQ_Dlg_File dialog(nullptr, c.filter);
        EXPECT_EQ(dialog.open(), nullptr);
        const auto made = calls();
        ASSERT_EQ(made.size(), 1u);
        // Every argument after the offered name belongs to the filter.
        const std::size_t named = std::string(c.tool) == "zenity" ? 4 : 5;
        // For zenity the name, mode, title and offered file make 4 entries; for kdialog the title
        // is an argument of its own, which makes 5. A shorter call would put the start of the
        // range below past its end.
        ASSERT_GE(made[0].size(), named);
        EXPECT_EQ(std::vector<std::string>(made[0].begin() + named, made[0].end()), c.filterArguments)
            << c.tool;
    }
}

TEST_F(FileDialogTest, RunsTheFirstToolThatStartsOrSaysOnStandardErrorThatThereIsNone) {
    struct Case {
        std::vector<std::string> executable;
        std::vector<std::string> notExecutable;
        const char* expectedTool;  // null: none runs
    };
    // zenity goes first when both can run. A file that is present but not executable counts as
    // absent, and the search moves on to the next tool.
    const Case cases[] = {
        {{"zenity", "kdialog"}, {}, "zenity"},
        {{"kdialog"}, {}, "kdialog"},
        {{"kdialog"}, {"zenity"}, "kdialog"},
        {{}, {"zenity", "kdialog"}, nullptr},
        {{}, {}, nullptr},
    };
    for (const Case& c : cases) {
        onlyTools(c.executable, c.notExecutable);
        for (bool saving : {false, true}) {
            answers({"", ""}, {1, 1});
            ZQ_Dlg_File dialog(nullptr, presetFilter);
            // The capture redirects the standard error descriptor itself, so a message from a
            // child process would be caught too.
            testing::internal::CaptureStderr();
            const char* chosen = saving ? dialog.save() : dialog.open();
            const std::string written = testing::internal::GetCapturedStderr();
            EXPECT_EQ(chosen, nullptr);
            const auto made = calls();
            if (c.expectedTool != nullptr) {
                // With both tools installed, a cancel in zenity must end the matter and not open
                // kdialog as a second chance.
                ASSERT_EQ(made.size(), 1u);
                EXPECT_EQ(made[0][0], c.expectedTool);
                EXPECT_EQ(written, "");
            } else {
                EXPECT_TRUE(made.empty());
                // One newline in all, and it comes last: the message is a single complete line.
                EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
                EXPECT_EQ(written.back(), '\n');
                EXPECT_NE(written.find("file chooser"), std::string::npos) << written;
            }
        }
    }
}

}  // namespace
