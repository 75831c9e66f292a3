// Preset files: saving and loading through the Save and Load parameters with a stand-in chooser, the
// exact file layout, every failure message, and a failed save leaving the old file as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ZQ/Effect/Hipass.h"
#include "ZQ/Sound/Soundpipe.h"
#include "ZQ/Wid/Butt.h"
#include "ZQ/Wid/Knob.h"
#include "ZQ/Wid/Text/Text.h"
#include "qorv/app/Application.h"
#include "qorv/app/Presets.h"
#include "qorv/app/Product.h"
#include "tests/app/AppFixture.h"
#include "tests/cfuncs/OutputTargets.h"
#include "tests/cfuncs/TestSupport.h"
#include "tests/support/Environment.h"

namespace {

namespace fs = std::filesystem;
namespace presets = qorv::presets;
using App = ZQ_Application;
using Bytes = std::string;

// The helpers from here to preset() build the exact bytes a preset file must hold without using
// the code under test, so the tests can compare saved files with them and make damaged ones for
// loading. A word is stored lowest byte first, whatever the machine's own order: word(0x01020304)
// gives 04 03 02 01.
Bytes word(uint32_t w) {
    Bytes b;
    for (int i = 0; i < 4; ++i) b += static_cast<char>(w >> (8 * i));
    return b;
}
// Stores the float's bit pattern, not its rounded value: 20.0f is 0x41A00000, so the bytes are 00
// 00 A0 41.
Bytes floatWord(float f) { return word(std::bit_cast<uint32_t>(f)); }
// The explicit length keeps the terminating zero, which is part of the file; building from the
// pointer alone would stop before it.
Bytes header() { return Bytes(qorv::productString(), presets::headerSize()); }
Bytes preset(uint32_t state, float position) { return header() + word(state) + floatWord(position); }

// A file that cannot be opened gives an empty result, the same as an empty file.
Bytes readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
// Replaces any earlier content. The temporary stream is closed at the end of the statement, so the
// bytes can be read back by the next one.
void writeAll(const fs::path& path, const Bytes& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
// The order of the names is unspecified, so the tests compare the list only where one name is
// expected, and otherwise just its size. A symbolic link is listed under its own name.
std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename());
    return found;
}

// An initialised application, a scratch folder, and a stand-in zenity alone on PATH that prints the
// answer file and succeeds, or fails (a cancel) when there is none.
class Presets : public InitialisedApp<> {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path().empty());
        tools = scratch.path() / "bin";
        files = scratch.path() / "files";
        fs::create_directory(tools);
        fs::create_directory(files);
        answer = scratch.path() / "answer";
        // PATH leads only to this script's folder, so cat is called by its full path. The script
        // ignores its arguments and therefore answers the save and the load dialog alike.
        std::ofstream(tools / "zenity") << "#!/bin/sh\n[ -f '" << answer.string()
                                        << "' ] || exit 1\nexec /bin/cat '" << answer.string() << "'\n";
        fs::permissions(tools / "zenity", fs::perms::owner_all);
        savedPath = zq_test::SavedEnvironment{"PATH"};
        setenv("PATH", tools.c_str(), 1);
        InitialisedApp::SetUp();
    }
    void TearDown() override {
        InitialisedApp::TearDown();
        savedPath = {};
    }

    // The answer stays for every later dialog until the next call replaces it.
    void choose(const fs::path& path) { std::ofstream(answer) << path.string() << "\n"; }
    // A change from the host: the payload stored, then the notification with the bound datum.
    void setState(int32_t on) {
        app.stateParam.payload = static_cast<uint32_t>(on);
        app.stateParam.changed(&app);
    }

    // The parameters' payloads next to what the filter and the widgets show for them. Comparing
    // the whole set catches a load that updates one side and leaves the other behind.
    struct Seen {
        std::uintptr_t state, frequency;
        bool filterOn, buttonOn;
        int32_t filterHz, knobFrame;
        std::string text;
        bool operator==(const Seen&) const = default;
    };
    // Needs the initialised application, with the filter, button, knob and value text in the slots
    // named here, since the pointers are used directly.
    Seen seen() {
        auto* filter = dynamic_cast<ZQ_Effect_Hipass*>(app.objects[App::kHipass]);
        auto* button = dynamic_cast<ZQ_Wid_Butt*>(app.widget(App::kSlotOnOff));
        auto* knob = dynamic_cast<ZQ_Wid_Knob*>(app.widget(App::kSlotKnob));
        auto* text = dynamic_cast<ZQ_Wid_Text*>(app.widget(App::kSlotValue));
        return {app.stateParam.payload,   app.frequencyParam.payload,        filter->on.load(), button->state,
                filter->frequency.load(), static_cast<int32_t>(knob->frame), text->text.get()};
    }

    ScratchFolder scratch;
    fs::path tools, files, answer;
    zq_test::SavedEnvironment savedPath;
};

TEST_F(Presets, SaveThenLoadRestoresAndReappliesBothParameters) {
    EXPECT_STREQ(qorv::productString(), "https://qorv.example 1-st order high-pass");
    EXPECT_EQ(presets::headerSize(), 42u);
    // The header is 41 characters and the terminating zero, 42 bytes; the state and the frequency
    // add 4 bytes each.
    EXPECT_EQ(presets::fileSize(), 50u);
    CatchReports catcher;
    const fs::path path = files / "one.qorv";
    const struct {
        int32_t state;
        // The cases take both states, both ends of the knob's range and one position that is not a
        // whole number.
        float position;
    } cases[] = {{0, 5000.0f}, {1, 20000.0f}, {1, 20.0f}, {0, 20.5f}};
    for (const auto& c : cases) {
        setState(c.state);
        setFrequency(c.position);
        const Seen saved = seen();
        choose(path);
        app.saveParam.changed(&app);
        EXPECT_EQ(readAll(path), preset(c.state, c.position)) << c.position;
        EXPECT_EQ(names(files), std::vector<std::string>{"one.qorv"});  // no temporary left

        setState(1 - c.state);
        // 1500 is none of the saved positions and the state is flipped as well, so both parameters
        // differ from the file and only the load can bring them back.
        setFrequency(1500.0f);
        ASSERT_NE(seen(), saved);
        app.loadParam.changed(&app);
        EXPECT_EQ(seen(), saved) << c.position;
        // The kinds stay as they were.
        EXPECT_EQ(app.stateParam.kind, App::kKindSwitch);
        EXPECT_EQ(app.frequencyParam.kind, ZQ_KIND_FLOAT);
    }
    EXPECT_TRUE(CatchReports::reports().empty());
}

TEST_F(Presets, CancellingEitherDialogDoesNothing) {
    CatchReports catcher;
    setState(0);
    setFrequency(700.0f);
    const Seen before = seen();
    app.saveParam.changed(&app);
    app.loadParam.changed(&app);
    EXPECT_EQ(seen(), before);
    EXPECT_TRUE(names(files).empty());
    EXPECT_TRUE(CatchReports::reports().empty());
}

TEST_F(Presets, EveryLoadFailureShowsItsMessageAndChangesNothing) {
    const Bytes good = preset(0, 700.0f);
    Bytes zeroChanged = good;
    // Index 41 is the terminating zero. The length stays 50, so only the header comparison can
    // refuse this file.
    zeroChanged[presets::headerSize() - 1] = ' ';
    Bytes firstByte = good;
    firstByte[0] = 'H';
    Bytes lastLetter = good;
    // Index 40 is the final "s" of the header; a comparison that ignored case would let this one
    // through.
    lastLetter[presets::headerSize() - 2] = 'S';
    // The two nextafter values are the closest floats outside the range: about 20000.002 and
    // 19.999998. Together with the round trips at exactly 20 and 20000 they fix both limits as
    // inclusive.
    const struct {
        const char* name;
        std::optional<Bytes> content;  // none: no file
        const char* message;
    } cases[] = {
        {"missing", std::nullopt, "Cannot open this file."},
        {"empty", Bytes(), "Bad content in preset file."},
        {"one byte short", good.substr(0, good.size() - 1), "Bad content in preset file."},
        {"one byte long", good + '\0', "Bad content in preset file."},
        {"header only", header(), "Bad content in preset file."},
        {"first byte", firstByte, "Wrong header in preset file."},
        {"last letter", lastLetter, "Wrong header in preset file."},
        {"terminating zero", zeroChanged, "Wrong header in preset file."},
        {"state 2", header() + word(2) + floatWord(700.0f), "Bad content in preset file."},
        {"state -1", header() + word(0xFFFFFFFF) + floatWord(700.0f), "Bad content in preset file."},
        {"not a number", preset(0, std::numeric_limits<float>::quiet_NaN()), "Bad content in preset file."},
        {"infinite", preset(0, std::numeric_limits<float>::infinity()), "Bad content in preset file."},
        // Off the knob's 20..20000: the filter, the knob, its text and the host would disagree.
        {"above the knob", preset(0, 30000.0f), "Bad content in preset file."},
        {"just above the knob", preset(0, std::nextafter(20000.0f, 3e4f)), "Bad content in preset file."},
        {"far above the knob", preset(0, 1e30f), "Bad content in preset file."},
        {"largest float", preset(0, std::numeric_limits<float>::max()), "Bad content in preset file."},
        {"below the knob", preset(0, 12.5f), "Bad content in preset file."},
        {"just below the knob", preset(0, std::nextafter(20.0f, 0.0f)), "Bad content in preset file."},
        {"negative", preset(0, -700.0f), "Bad content in preset file."},
    };
    const fs::path path = files / "bad.qorv";
    const Seen before = seen();
    for (const auto& c : cases) {
        // Each case starts without a file; "missing" depends on the one before it being gone.
        fs::remove(path);
        if (c.content) writeAll(path, *c.content);
        CatchReports catcher;
        presets::loadFrom(app, path.c_str());
        ASSERT_EQ(CatchReports::reports().size(), 1u) << c.name;
        EXPECT_EQ(CatchReports::reports()[0].caption, "Error") << c.name;
        EXPECT_EQ(CatchReports::reports()[0].text, c.message) << c.name;
        EXPECT_EQ(seen(), before) << c.name;
    }
    // The same refusal through the Load parameter and its chooser.
    writeAll(path, good.substr(1));
    choose(path);
    CatchReports catcher;
    app.loadParam.changed(&app);
    ASSERT_EQ(CatchReports::reports().size(), 1u);
    // The file is now 49 bytes long and its header is shifted by one, so both checks could refuse
    // it. The message shows that the length is judged before the header.
    EXPECT_EQ(CatchReports::reports()[0].text, "Bad content in preset file.");
    EXPECT_EQ(seen(), before);
}

// A pipe reads as nothing, or never ends: the load is refused at once, whether or not anyone writes.
TEST_F(Presets, LoadRefusesAPipeWithoutWaitingForIt) {
    const fs::path path = files / "pipe.qorv";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const Seen before = seen();
    CatchReports catcher;
    // Runs on another thread, so a load that blocks on the pipe shows up as a timeout here.
    // readFile returns its message instead of showing it, which is why the result is compared
    // directly.
    auto loading = std::async(std::launch::async, [&] { return presets::readFile(app, path.c_str()); });
    const bool waited = loading.wait_for(std::chrono::seconds(5)) == std::future_status::timeout;
    EXPECT_FALSE(waited) << "the load waits for a writer";
    // Opening the writing end releases a reader blocked in open, and closing it gives that reader
    // the end of the file. Without this, get() below would wait forever.
    if (waited) close(open(path.c_str(), O_WRONLY | O_NONBLOCK));  // lets it go
    EXPECT_STREQ(loading.get(), "Cannot open this file.");
    EXPECT_EQ(seen(), before);
}

// A save keeps what the path is: a new file gets the umask's permissions, a private file stays
// private, a link stays a link, and a pipe gets the bytes (or, with nobody reading, is refused at once).
TEST_F(Presets, SaveKeepsWhatThePathIs) {
    setState(1);
    setFrequency(900.0f);
    const Bytes saved = preset(1, 900.0f);
    CatchReports catcher;
    // With this mask a new file asked for with 0666 ends up as 0600. The mask belongs to the whole
    // process, so it is put back right after the one save.
    const mode_t previousMask = umask(077);
    presets::saveTo(app, (files / "new.qorv").c_str());
    umask(previousMask);
    EXPECT_EQ(zq_test::kindOf(files / "new.qorv").permissions, 0600u);

    writeAll(files / "group.qorv", "old");
    // Sets 0640 explicitly. Under the common mask 022 a newly made file would be 0644, so a save
    // that dropped the old file's permissions would be noticed.
    fs::permissions(files / "group.qorv",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    presets::saveTo(app, (files / "group.qorv").c_str());
    EXPECT_EQ(zq_test::kindOf(files / "group.qorv").permissions, 0640u);
    EXPECT_EQ(readAll(files / "group.qorv"), saved);

    // The target is relative to the link's own folder, not to the working directory.
    fs::create_symlink("group.qorv", files / "link.qorv");
    // A new position, so the check of the target's bytes cannot pass on what the previous save
    // left there.
    setFrequency(1200.0f);
    presets::saveTo(app, (files / "link.qorv").c_str());
    EXPECT_EQ(zq_test::kindOf(files / "link.qorv").type, static_cast<mode_t>(S_IFLNK));
    EXPECT_EQ(readAll(files / "group.qorv"), preset(1, 1200.0f));
    EXPECT_TRUE(CatchReports::reports().empty());

    {
        zq_test::PipeReader reader(files / "read.qorv");
        presets::saveTo(app, (files / "read.qorv").c_str());
        EXPECT_EQ(reader.bytes(), preset(1, 1200.0f));
    }
    EXPECT_TRUE(CatchReports::reports().empty());
    ASSERT_EQ(mkfifo((files / "unread.qorv").c_str(), 0600), 0);
    // As with loading, the other thread turns a save that waits for a reader into a timeout.
    auto saving = std::async(std::launch::async,
                             [&] { return presets::writeFile(app, (files / "unread.qorv").c_str()); });
    ASSERT_EQ(saving.wait_for(std::chrono::seconds(5)), std::future_status::ready)
        << "the save waits for a reader";
    EXPECT_STREQ(saving.get(), "Cannot open preset file.");
    for (const char* pipe : {"read.qorv", "unread.qorv"})
        EXPECT_EQ(zq_test::kindOf(files / pipe).type, static_cast<mode_t>(S_IFIFO)) << pipe;
    // The five are new, group, link, read and unread; a temporary file left behind would be a
    // sixth.
    EXPECT_EQ(names(files).size(), 5u);
}

// Writes fail once the file would pass `limit` bytes.
class FileSizeLimit {
public:
    // By default SIGXFSZ ends the process. Ignored, it leaves the write to fail with an error that
    // the save can report, so this has to come before the limit is lowered.
    explicit FileSizeLimit(rlim_t limit) : previousSignal_(signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit lowered = previous_;
        // Only the soft limit goes down. The hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Undoes the constructor in reverse: the limit is lifted before the signal gets its old effect
    // back.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previousSignal_);
    }
    // A copy would lift the limit when destroyed, while the original was still meant to hold it.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    sighandler_t previousSignal_;
};

TEST_F(Presets, EverySaveFailureShowsItsMessageAndKeepsTheOldFile) {
    // With p = 42, a limit of 41 cuts off the header's last byte, 42 lets the header through but
    // no state, 46 lets the state through but no frequency, and 49 leaves out only the frequency's
    // last byte.
    const rlim_t p = presets::headerSize();
    const struct {
        const char* name;
        const char* file;  // under the files folder
        std::optional<rlim_t> limit;
        const char* message;
    } cases[] = {
        {"no such folder", "missing/old.qorv", std::nullopt, "Cannot open preset file."},
        {"header", "old.qorv", 0, "Cannot write header to preset file."},
        {"header but one byte", "old.qorv", p - 1, "Cannot write header to preset file."},
        {"state", "old.qorv", p, "Cannot write params to preset file."},
        {"frequency", "old.qorv", p + 4, "Cannot write params to preset file."},
        {"frequency but one byte", "old.qorv", p + 7, "Cannot write params to preset file."},
    };
    const Bytes old = "an older file";
    setState(0);
    setFrequency(900.0f);
    for (const auto& c : cases) {
        writeAll(files / "old.qorv", old);
        CatchReports catcher;
        {
            // The limit applies to the whole process, so it covers just the save. Still in force,
            // a limit of 0 would also stop the next case from writing its 13-byte old file.
            std::optional<FileSizeLimit> limit;
            // Tests whether a limit is given, not its value: 0 is a real limit, and the one that
            // stops the header at its first byte.
            if (c.limit) limit.emplace(*c.limit);
            presets::saveTo(app, (files / c.file).c_str());
        }
        ASSERT_EQ(CatchReports::reports().size(), 1u) << c.name;
        EXPECT_EQ(CatchReports::reports()[0].caption, "Error") << c.name;
        EXPECT_EQ(CatchReports::reports()[0].text, c.message) << c.name;
        EXPECT_EQ(readAll(files / "old.qorv"), old) << c.name;
        // A single name shows that the failed save removed its unfinished output and that the
        // folder "missing" was not created.
        EXPECT_EQ(names(files), std::vector<std::string>{"old.qorv"}) << c.name;
    }
    // Without a limit the same save replaces the old file.
    CatchReports catcher;
    // Same state, position and path as in the limited cases, so their failures came from the limit
    // alone.
    presets::saveTo(app, (files / "old.qorv").c_str());
    EXPECT_TRUE(CatchReports::reports().empty());
    EXPECT_EQ(readAll(files / "old.qorv"), preset(0, 900.0f));
}

}  // namespace
