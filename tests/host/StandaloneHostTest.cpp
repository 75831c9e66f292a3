// The stand-alone host's commands against fake drivers and a logging effect: the menus it fills, the
// instance names, the input slots, the reports of failing driver operations, the lock's time-out and
// the audio path of one block.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>

#include "host/standalone/Documentation.h"
#include "host/standalone/LiveMode.h"
#include "host/standalone/StandaloneHost.h"
#include "tests/host/StandaloneFakes.h"

namespace {

using namespace standalone_test;
using qorv::host::StandaloneHost;
using Strings = std::vector<std::string>;

// Runs the stand-alone host on fake drivers and checks what a user or a driver would notice. The
// Host fixture fills the global plans, builds the host on a recording menu bar, and sends it
// numbered commands just as a menu choice would. Results come back three ways: the recorded menus,
// the global reports, and the effect log with its counters. Since these globals are shared, SetUp
// resets them before each test, and start() has to run before any command. Block adds sample
// buffers and calls the static audio callback directly. The LiveOnFakes tests do without the
// fixture, calling runLive on the same fakes and setting the globals themselves.
constexpr uintptr_t kWindow = 0x4A00017;

class Host : public testing::Test {
protected:
    void SetUp() override {
        // A default list only; start() replaces it before the host is built.
        plans = {DriverPlan{"First"}};
        reports.clear();
        FakeEffect::log.clear();
        // The two counters start level, so TearDown can compare them for this one test.
        FakeEffect::made = FakeEffect::closed = 0;
        FakeEffect::refuse = false;
    }
    void TearDown() override {
        // Shutting down comes before the two checks because both count what the host has let go
        // of, while the host object itself lives on until the fixture is destroyed. The pointer is
        // null until start() has run.
        if (host) host->shutDown();
        EXPECT_EQ(FakeEffect::made, FakeEffect::closed) << "every effect is closed";
        // SetUp does not reset this count, so an instance left over from one test would fail the
        // later tests too.
        EXPECT_EQ(ZQ_Rts_instances.count, 0) << "the driver classes are released";
    }
    void start(std::vector<DriverPlan> drivers) {
        // The list is global and has to hold this test's drivers before the host is built and
        // started on them.
        plans = std::move(drivers);
        host = std::make_unique<StandaloneHost>(menus, kWindow, fakeSetup());
        host->startUp();
    }
    // Goes through the command rather than a direct call, so the host's limit and a refusing
    // effect apply: the count of instances may stay as it was.
    void add(int times = 1) {
        for (int i = 0; i < times; ++i) host->command(StandaloneHost::kAdd);
    }
    // Asks the host itself, so a test can compare these names with the menu's texts as two
    // separate sources.
    Strings names() {
        Strings result;
        for (int k = 0; k < host->instanceCount(); ++k) result.push_back(host->instanceName(k));
        return result;
    }
    // Keeps the order of the log, so a test can check which opcodes one effect received and also
    // their sequence. Calls to other effects are left out.
    std::vector<int32_t> opcodesOf(int id) {
        std::vector<int32_t> result;
        for (const auto& call : FakeEffect::log)
            if (call.id == id) result.push_back(call.opcode);
        return result;
    }

    // Declared before the host, which writes to it: members are destroyed in reverse order, so the
    // menu bar outlives the host.
    RecordingMenuBar menus;
    std::unique_ptr<StandaloneHost> host;
};

TEST_F(Host, StartsOnTheFirstDriverAndModeWithOneInstance) {
    start({DriverPlan{"JACK", {{48000, 32, 256, 2}, {96000, 32, 256, 2}}}, DriverPlan{"ALSA"}});
    EXPECT_EQ(menus.texts(Menu::Audio), (Strings{"JACK", "ALSA"}));
    // An entry's command is its menu's base number plus its index: 0x1001 is the second driver,
    // and 0x2001 further down is the second mode.
    EXPECT_EQ(menus.of(Menu::Audio)[1].command, 0x1001u);
    EXPECT_EQ(menus.checked(Menu::Audio), std::vector<int>{0});
    EXPECT_EQ(menus.texts(Menu::Mode), (Strings{" 48.0 kHz, 32 bit, stereo", " 96.0 kHz, 32 bit, stereo"}));
    EXPECT_EQ(menus.of(Menu::Mode)[1].command, 0x2001u);
    EXPECT_EQ(menus.checked(Menu::Mode), std::vector<int>{0});
    EXPECT_EQ(menus.texts(Menu::Input), (Strings{"Left", "Right"}));
    EXPECT_EQ(menus.checked(Menu::Input), std::vector<int>{0});
    // The number shown is the index plus one, followed by the name of the connected input.
    EXPECT_EQ(menus.texts(Menu::Channel), Strings{"1. Left"});
    EXPECT_FALSE(menus.deleteEnabled);
    // The instance came after the mode, so it was told the rate; then its editor opened.
    EXPECT_EQ(opcodesOf(0), (std::vector<int32_t>{effSetSampleRate, effEditOpen}));
    // The order checked just above makes log[0] the rate call and log[1] the opening of the
    // editor. The rate is that of the first mode, 48000, not of the second.
    EXPECT_EQ(FakeEffect::log[0].option, 48000.0f);
    EXPECT_EQ(FakeEffect::log[1].pointer, static_cast<intptr_t>(kWindow));
    int width = 0, height = 0;
    EXPECT_TRUE(host->editorRect(width, height));
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 236);
    EXPECT_EQ(host->productString(), "Fake effect");
    EXPECT_TRUE(reports.empty());
}

TEST_F(Host, NamesInstancesAfterTheirInputs) {
    start({DriverPlan{"ALSA"}});
    // Start-up already made one instance, so there are now three for two inputs, and the last one
    // finds no free slot.
    add(2);
    const Strings expected{"1. Left", "2. Right", "3. Unconnected"};
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(menus.texts(Menu::Channel), expected);
    EXPECT_EQ(menus.of(Menu::Channel)[2].command, 0x5002u);
    // Add also makes the new instance the current one, here index 2.
    EXPECT_EQ(menus.checked(Menu::Channel), std::vector<int>{2});
    EXPECT_TRUE(menus.checked(Menu::Input).empty()) << "the current instance is unconnected";
    EXPECT_TRUE(menus.deleteEnabled);
    EXPECT_EQ(host->slotUsers(0), 1);
    EXPECT_EQ(host->slotUsers(1), 1);
}

TEST_F(Host, DeleteMovesTheRestUpAndRenamesThem) {
    start({DriverPlan{"ALSA"}});
    add();
    // Add left the second instance current, so the first has to be selected before Delete can
    // remove it.
    host->command(StandaloneHost::kSelectInstance + 0);
    host->command(StandaloneHost::kDelete);
    // The survivor keeps its input and changes only its place: from index 1 to 0, so "2. Right"
    // becomes "1. Right" and its command drops from 0x5001 to 0x5000.
    EXPECT_EQ(names(), Strings{"1. Right"});
    EXPECT_EQ(menus.texts(Menu::Channel), Strings{"1. Right"});
    EXPECT_EQ(menus.of(Menu::Channel)[0].command, 0x5000u);
    EXPECT_EQ(menus.checked(Menu::Channel), std::vector<int>{0});
    EXPECT_EQ(menus.checked(Menu::Input), std::vector<int>{1});
    EXPECT_EQ(host->currentInstanceIndex(), 0);
    EXPECT_FALSE(menus.deleteEnabled);
    // The deleted instance gave its slot back, while the survivor still holds slot 1 although its
    // index is now 0.
    EXPECT_EQ(host->slotUsers(0), 0);
    EXPECT_EQ(host->slotUsers(1), 1);
    // Checked before shutDown, so this one closing belongs to Delete itself.
    EXPECT_EQ(FakeEffect::closed, 1);
    // The last instance stays, whatever asks.
    host->command(StandaloneHost::kDelete);
    EXPECT_EQ(host->instanceCount(), 1);
}

TEST_F(Host, ReselectingTheCurrentInstanceReopensItsEditor) {
    start({DriverPlan{"ALSA"}});
    // Drops the rate and editor calls of start-up, so that only those of the reselection are
    // compared.
    FakeEffect::log.clear();
    host->command(StandaloneHost::kSelectInstance + 0);
    // The order matters: the open editor is closed before it is opened again in the same window.
    EXPECT_EQ(opcodesOf(0), (std::vector<int32_t>{effEditClose, effEditOpen}));
    for (const auto& call : FakeEffect::log) EXPECT_EQ(call.pointer, static_cast<intptr_t>(kWindow));
    EXPECT_EQ(menus.checked(Menu::Channel), std::vector<int>{0});
}

TEST_F(Host, ConnectingMovesAnInstanceToAnotherSlot) {
    start({DriverPlan{"ALSA", {{48000, 32, 64, 2}}, {"a", "b", "c"}}});
    host->command(StandaloneHost::kConnectInput + 2);
    EXPECT_EQ(names(), Strings{"1. c"});
    EXPECT_EQ(menus.texts(Menu::Channel), Strings{"1. c"});
    EXPECT_EQ(menus.checked(Menu::Input), std::vector<int>{2});
    EXPECT_EQ(host->slotUsers(0), 0);
    // The instance moved rather than being copied: its old slot has no user and the new one has
    // exactly one.
    EXPECT_EQ(host->slotUsers(2), 1);
    // Slot 0 became free through the move and slot 2 is taken, so the search from the front ends
    // at slot 0, input "a".
    add();
    EXPECT_EQ(host->instanceName(1), std::string("2. a")) << "Add takes the first slot nobody uses";
}

TEST_F(Host, FewerInputsLeaveInstancesUnconnectedAndFreeTheirSlots) {
    start({DriverPlan{"Wide", {{48000, 32, 64, 2}}, {"a", "b", "c"}},
           DriverPlan{"Narrow", {{44100, 16, 32, 2}}, {"x"}}});
    // Three instances fill the three inputs, so every slot of the wide driver has a user before
    // the change.
    add(2);
    ASSERT_EQ(names(), (Strings{"1. a", "2. b", "3. c"}));
    host->command(StandaloneHost::kSelectDriver + 1);
    // The narrow driver has only slot 0, so the first instance stays there under the new input's
    // name and the other two lose their connections.
    EXPECT_EQ(names(), (Strings{"1. x", "2. Unconnected", "3. Unconnected"}));
    EXPECT_EQ(menus.texts(Menu::Channel), names());
    EXPECT_EQ(menus.texts(Menu::Input), Strings{"x"});
    EXPECT_EQ(menus.checked(Menu::Audio), std::vector<int>{1});
    EXPECT_EQ(fakeDriver(0)->exits, 1);
    // Every instance heard the new mode's rate.
    int told = 0;
    // Each match adds one, since a true condition counts as 1. Only the narrow driver runs at
    // 44100, so the rate calls made at start-up for 48000 are not counted.
    for (const auto& call : FakeEffect::log)
        told += call.opcode == effSetSampleRate && call.option == 44100.0f;
    EXPECT_EQ(told, 3);
    host->command(StandaloneHost::kSelectDriver + 0);
    // Going back to the wide driver does not restore the lost connections; slots 1 and 2 exist
    // again but remain unused.
    EXPECT_EQ(names(), (Strings{"1. a", "2. Unconnected", "3. Unconnected"}));
    add();
    EXPECT_EQ(host->instanceName(3), std::string("4. b")) << "a later Add takes a freed slot";
    EXPECT_EQ(host->slotUsers(1), 1);
    EXPECT_EQ(host->slotUsers(2), 0);
}

// Each failing driver operation is reported once, with its procedure, and ends the command where the
// description of its state says.
struct Failure {
    // Serves as the text in failure messages and, with other characters replaced, as the test's
    // name. It must therefore differ from case to case, because the framework does not accept
    // duplicate names.
    const char* what;
    DriverPlan first, second;
    // Whether the first driver is marked as running before the change, which the stop case needs.
    bool firstRunning;
    // The procedure that the report has to name, which tells a failed driver change from a failed
    // mode selection.
    const char* proc;
    // Indices of the checked entries after the command; an empty list means that no driver is
    // checked.
    std::vector<int> checkedDrivers;
    size_t modeItems;
    std::vector<int> checkedModes;
    // The index the host still records after the command. It need not match a checked entry: in
    // the init case nothing is checked and this is 0.
    int currentDriver;
};

// Lists and failure messages show a case by its description rather than as a dump of its bytes.
void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.what; }

// Inherits the fixture's TearDown, so each failing case also has to close its effects and release
// the driver classes.
class FailingDriver : public Host, public testing::WithParamInterface<Failure> {};

TEST_P(FailingDriver, IsReportedOnceAndStopsTheCommand) {
    const Failure& failure = GetParam();
    start({failure.first, failure.second});
    // Set by hand after start-up and before the change, so that the command meets the state which
    // the case describes.
    fakeDriver(0)->running = failure.firstRunning;
    host->command(StandaloneHost::kSelectDriver + 1);
    // Fatal on failure, because the next line reads the first report.
    ASSERT_EQ(reports.size(), 1u) << failure.what;
    EXPECT_EQ(reports[0], (Report{failure.proc, ZQ_ERROR_AUDIO_CANNOT_OPEN})) << failure.what;
    EXPECT_EQ(menus.checked(Menu::Audio), failure.checkedDrivers) << failure.what;
    EXPECT_EQ(menus.of(Menu::Mode).size(), failure.modeItems) << failure.what;
    EXPECT_EQ(menus.checked(Menu::Mode), failure.checkedModes) << failure.what;
    EXPECT_EQ(host->currentDriverIndex(), failure.currentDriver) << failure.what;
}

// The pointer to member picks the one operation that fails; the others keep their defaults. For
// example, failing(&DriverPlan::failStop, "First") describes a driver named First whose stop alone
// is set to fail. The plan has a single mode, which is why the cases expect a mode menu of one
// entry wherever it is filled.
DriverPlan failing(ZQ_result DriverPlan::*operation, const char* name = "Second") {
    DriverPlan plan{name, {{96000, 24, 128, 2}}};
    plan.*operation = ZQ_ERROR_AUDIO_CANNOT_OPEN;
    return plan;
}

INSTANTIATE_TEST_SUITE_P(
    Host, FailingDriver,
    testing::Values(
        // The driver left before went through exit and stays recorded as current, with empty menus.
        Failure{
            "init", DriverPlan{"First"}, failing(&DriverPlan::failInit), false, "menu_driver", {}, 0, {}, 0},
        Failure{
            "mode", DriverPlan{"First"}, failing(&DriverPlan::failMode), false, "menu_mode", {1}, 1, {}, 1},
        // The first driver's own failures leave it checked and its menus as they were.
        Failure{"stop of the running driver",
                failing(&DriverPlan::failStop, "First"),
                DriverPlan{"Second"},
                true,
                "menu_driver",
                {0},
                1,
                {0},
                0}),
    [](const testing::TestParamInfo<Failure>& info) {
        std::string name = info.param.what;
        // Test names may hold only letters, digits and underscores, so "stop of the running
        // driver" becomes "stop_of_the_running_driver". The cast is needed because isalnum is
        // undefined for negative char values.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST_F(Host, AFailedStopOrFreeOfTheDriverBeforeIsReported) {
    DriverPlan first{"First"};
    first.failFree = ZQ_ERROR_AUDIO_CANNOT_INPUT_STOP;
    start({first, DriverPlan{"Second"}});
    host->command(StandaloneHost::kSelectDriver + 1);
    // The failing operation belongs to the first driver, but the report carries the procedure of
    // the command that ran into it.
    EXPECT_EQ(reports, std::vector<Report>{(Report{"menu_driver", ZQ_ERROR_AUDIO_CANNOT_INPUT_STOP})});
    EXPECT_EQ(host->currentDriverIndex(), 0);
    // The command ended at the first driver's failure, before the second one was initialised.
    EXPECT_EQ(fakeDriver(1)->inits, 0);
    // Selecting a mode frees the one before first, and that failure is the mode selection's.
    reports.clear();
    host->command(StandaloneHost::kSelectMode + 0);
    EXPECT_EQ(reports, std::vector<Report>{(Report{"menu_mode", ZQ_ERROR_AUDIO_CANNOT_INPUT_STOP})});
}

TEST_F(Host, ARunningDriverHandsItsRunningOnToTheNextOne) {
    start({DriverPlan{"First"}, DriverPlan{"Second"}});
    // Set after start-up, so the command finds a driver in the running state and has to carry that
    // state over to the second driver.
    fakeDriver(0)->running = 1;
    host->command(StandaloneHost::kSelectDriver + 1);
    EXPECT_EQ(fakeDriver(0)->running, 0);
    EXPECT_EQ(fakeDriver(1)->running, 1);
    EXPECT_TRUE(reports.empty());
}

TEST_F(Host, ReselectingTheDriverStartsItOver) {
    start({DriverPlan{"First", {{48000, 32, 64, 2}, {96000, 32, 64, 2}}}});
    // Leaves the first mode, so that the return to mode 0 after the reselection can be seen.
    host->command(StandaloneHost::kSelectMode + 1);
    host->command(StandaloneHost::kSelectDriver + 0);
    // One init at start-up and one for the reselection, with a single exit between them.
    EXPECT_EQ(fakeDriver(0)->inits, 2);
    EXPECT_EQ(fakeDriver(0)->exits, 1);
    EXPECT_EQ(menus.checked(Menu::Mode), std::vector<int>{0});
    // The menu was emptied before it was filled again; otherwise it would hold four entries.
    EXPECT_EQ(menus.of(Menu::Mode).size(), 2u);
}

TEST_F(Host, WithoutDriversRunsOnWithoutAudio) {
    start({});
    EXPECT_EQ(reports, std::vector<Report>{(Report{qorv::host::kEntryProcedure, qorv::host::kNoDrivers})});
    EXPECT_TRUE(menus.of(Menu::Audio).empty());
    // The start-up instance is made even without a driver; there is merely no input to connect it
    // to.
    EXPECT_EQ(names(), Strings{"1. Unconnected"});
    host->command(StandaloneHost::kSelectMode + 0);  // no driver: nothing to select
    add();
    EXPECT_EQ(names(), (Strings{"1. Unconnected", "2. Unconnected"}));
}

TEST_F(Host, ADriverWithoutModesPlaysNothingAndSaysSo) {
    start({DriverPlan{"Silent", {}}});
    EXPECT_EQ(reports,
              std::vector<Report>{(Report{"menu_driver", qorv::host::noUsableModeMessage("Silent")})});
    EXPECT_EQ(qorv::host::noUsableModeMessage("Silent"),
              "No usable audio mode on driver 'Silent': its device is missing or busy, or takes none of the "
              "driver's formats");
    EXPECT_TRUE(menus.of(Menu::Mode).empty());
    // -1 stands for no mode, so the index must not be used on a mode list without checking it.
    EXPECT_EQ(host->currentModeIndex(), -1);
    // The missing mode does not affect the inputs: the instance still takes the first one.
    EXPECT_EQ(names(), Strings{"1. Left"});
    EXPECT_EQ(opcodesOf(0), std::vector<int32_t>{effEditOpen}) << "no rate without a mode";
}

TEST_F(Host, CommandsOutsideTheMenusChangeNothing) {
    start({DriverPlan{"ALSA"}});
    // Some of these have a menu's base number but an index past its end: 0x1005 asks for driver
    // index 5 when there is one driver, and 0x5009 for instance index 9 when there is one
    // instance. The host has to check the index against the present lists, not only the base.
    for (const uint32_t number :
         {0x0u, 0x1005u, 0x2007u, 0x3001u, 0x4003u, 0x5009u, 0x6002u, 0x8000u, 0xF123u})
        host->command(number);
    EXPECT_EQ(names(), Strings{"1. Left"});
    EXPECT_EQ(host->currentDriverIndex(), 0);
    EXPECT_EQ(host->currentModeIndex(), 0);
    EXPECT_TRUE(reports.empty());
}

TEST_F(Host, AddStopsAtThirtyTwoInstances) {
    start({DriverPlan{"ALSA"}});
    // With the instance from start-up this makes 31, one below the limit, so Add is still offered.
    add(30);
    EXPECT_TRUE(menus.addEnabled);
    add();
    EXPECT_EQ(host->instanceCount(), 32);
    EXPECT_FALSE(menus.addEnabled);
    // The disabled menu entry does not prevent the command from being sent, so the host must check
    // the limit itself.
    add();
    EXPECT_EQ(host->instanceCount(), 32);
    EXPECT_EQ(menus.of(Menu::Channel).size(), 32u);
    // Going from 32 to 31 makes room again, which the menu has to show.
    host->command(StandaloneHost::kDelete);
    EXPECT_TRUE(menus.addEnabled);
}

TEST_F(Host, AnEffectThatCannotBeMadeLeavesNothingBehind) {
    start({DriverPlan{"ALSA"}});
    // Refusal begins only after start-up, so the first instance exists and can be compared before
    // and after.
    FakeEffect::refuse = true;
    FakeEffect::log.clear();
    add();
    EXPECT_EQ(reports, std::vector<Report>{(Report{"menu_add", qorv::host::kNoEffect})});
    EXPECT_EQ(names(), Strings{"1. Left"});
    EXPECT_EQ(menus.texts(Menu::Channel), Strings{"1. Left"});
    EXPECT_EQ(menus.checked(Menu::Channel), std::vector<int>{0});
    // Slot 1 is the one the new instance would have taken; it must not stay reserved after the
    // failure.
    EXPECT_EQ(host->slotUsers(1), 0);
    EXPECT_FALSE(menus.deleteEnabled);
    EXPECT_TRUE(FakeEffect::log.empty()) << "the editor shown stays open";
}

TEST_F(Host, ACommandWaitingMoreThanASecondForTheLockIsDropped) {
    DriverPlan slow{"Slow"};
    // The driver change keeps the lock for about 1800 ms. The Add starts near 200 ms and gives up
    // near 1200 ms, well before the lock is free, so it cannot succeed by luck.
    slow.initDelay = std::chrono::milliseconds(1800);
    start({DriverPlan{"First"}, slow});
    // The launch policy forces a second thread; a deferred task would run only at get() and never
    // compete for the lock.
    auto change = std::async(std::launch::async, [&] { host->command(StandaloneHost::kSelectDriver + 1); });
    // Gives the other thread time to take the lock before the Add asks for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto before = std::chrono::steady_clock::now();
    add();
    const auto waited = std::chrono::steady_clock::now() - before;
    // Waits for the driver change to finish, so the checks below do not read the host while the
    // other thread changes it.
    change.get();
    EXPECT_EQ(host->instanceCount(), 1) << "the Add was lost";
    // The bound sits 10 ms below the full second, leaving a little room for timer granularity.
    EXPECT_GE(waited, std::chrono::milliseconds(990));
    EXPECT_EQ(host->currentDriverIndex(), 1);
}

// Help hands the READMEs to the window's viewer, the installed one first; without a window it names
// the README on standard error.
TEST_F(Host, HelpGivesTheReadmeToTheViewer) {
    start({DriverPlan{"ALSA"}});
    std::vector<std::filesystem::path> shown;
    int calls = 0;
    // The viewer refers to locals of this test, so it has to be removed again before they go out
    // of scope.
    qorv::host::setDocumentationViewer([&](const std::vector<std::filesystem::path>& readmes) {
        shown = readmes;
        ++calls;
    });
    host->command(StandaloneHost::kHelp);
    qorv::host::setDocumentationViewer(nullptr);
    EXPECT_EQ(calls, 1);
    // Fatal on failure, because front() is called on the list further down.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown, qorv::host::documentationPaths());
    for (const std::filesystem::path& readme : shown) {
        EXPECT_EQ(readme.filename(), "README.md");
        EXPECT_TRUE(std::filesystem::is_regular_file(readme)) << readme;
    }
    EXPECT_EQ(qorv::host::documentationPath(), shown.front());

    // The viewer is gone now, so the same command takes the other path and writes its line to
    // standard error.
    testing::internal::CaptureStderr();
    host->command(StandaloneHost::kHelp);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "qorv: the documentation is " + shown.front().string() + "\n");
    EXPECT_TRUE(reports.empty());
}

// One block through fake channels: the callback is called as a driver would call it.
class Block : public Host {
protected:
    // Fills the first input with 0.01 to 0.08 and any other with -0.001 to -0.008, so sign and
    // size tell which input reached the output. Blocks must hold at least 8 samples. The outputs
    // start at 7, far above what these mixes give, so a sample that is still 7 was not written.
    void startOn(DriverPlan plan) {
        start({std::move(plan)});
        driver = fakeDriver(0);
        for (size_t c = 0; c < driver->inputBlocks.size(); ++c)
            for (size_t i = 0; i < 8; ++i)
                driver->inputBlocks[c][i] = (c == 0 ? 0.01f : -0.001f) * static_cast<float>(i + 1);
        for (auto& block : driver->outputBlocks) std::fill(block.begin(), block.end(), 7.0f);
    }
    float out(int channel, int i) {
        return driver->outputBlocks[static_cast<size_t>(channel)][static_cast<size_t>(i)];
    }
    float in(int channel, int i) {
        return driver->inputBlocks[static_cast<size_t>(channel)][static_cast<size_t>(i)];
    }

    // Not owned, and set only by startOn(); a test that calls start() directly leaves it null and
    // must not use in() or out().
    FakeDriver* driver = nullptr;
};

TEST_F(Block, MixesTheConnectedInstancesOntoTheFirstTwoOutputs) {
    startOn(DriverPlan{"Three outputs", {{48000, 32, 8, 4}}, {"a", "b"}, 3});
    add(2);  // gains 1 (input a), 2 (input b), 3 (unconnected)
    host->command(StandaloneHost::kSelectInstance + 1);
    // This also frees input b, which is why the next Add lands there.
    host->command(StandaloneHost::kConnectInput + 0);  // now gains 1 and 2 both on a
    add();                                             // gain 4 on b
    StandaloneHost::blockCallback();
    EXPECT_EQ(host->takePeaks().output, 0.0f) << "levels are kept only while metering";
    host->setMetering(true);
    StandaloneHost::blockCallback();
    for (int i = 0; i < 8; ++i) {
        // For i = 0 the inputs are 0.01 and -0.001, so the sum is 3 * 0.01 - 4 * 0.001 = 0.026,
        // and the second output carries -0.026. The unconnected instance with gain 3 adds nothing.
        EXPECT_FLOAT_EQ(out(0, i), 3.0f * in(0, i) + 4.0f * in(1, i)) << i;
        EXPECT_FLOAT_EQ(out(1, i), -out(0, i)) << i;
        EXPECT_EQ(out(2, i), 7.0f) << "a third output is not written";
    }
    const auto peaks = host->takePeaks();
    // The ramps grow in size, so the last sample is the peak: 0.08 for the input and 0.24 - 0.032
    // = 0.208 for the output.
    EXPECT_FLOAT_EQ(peaks.input, in(0, 7));
    EXPECT_FLOAT_EQ(peaks.output, std::fabs(out(0, 7)));
    EXPECT_EQ(host->takePeaks().input, 0.0f) << "taking the peaks starts them over";
}

TEST_F(Block, WithNoInstanceConnectedTheOutputsCarrySilence) {
    startOn(DriverPlan{"Outputs only", {{48000, 32, 8, 2}}, {}});
    add();
    // The outputs hold 7 beforehand, so zeros show that the callback wrote silence rather than
    // leaving them alone.
    StandaloneHost::blockCallback();
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8; ++i) EXPECT_EQ(out(c, i), 0.0f);
    EXPECT_EQ(host->takePeaks().input, 0.0f);
}

TEST_F(Block, FollowsEachBlocksLengthAndSkipsOnesTooLong) {
    startOn(DriverPlan{"Stereo", {{48000, 32, 8, 2}}});
    driver->point(3);  // a shorter JACK cycle
    StandaloneHost::blockCallback();
    // The single instance has gain 1, so the first output equals the input.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(out(0, i), in(0, i));
    EXPECT_EQ(out(0, 3), 7.0f) << "nothing beyond the block's length";
    // A block longer than the host's arrays is skipped; conversions go on afterwards.
    for (auto& block : driver->inputBlocks) block.resize(16, 0.5f);
    // Unlike the resize of the inputs, which keeps their first 8 samples, this sets every output
    // sample back to 7.
    for (auto& block : driver->outputBlocks) block.assign(16, 7.0f);
    // Comes after the resizing, which can move the sample storage and leave earlier pointers
    // dangling.
    driver->point(16);
    StandaloneHost::blockCallback();
    EXPECT_EQ(out(0, 0), 7.0f);
    driver->point(8);
    StandaloneHost::blockCallback();
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(out(0, i), in(0, i));
}

TEST_F(Block, IsSkippedAtOnceWhileACommandHoldsTheLock) {
    DriverPlan slow{"Slow"};
    slow.initDelay = std::chrono::milliseconds(300);
    start({DriverPlan{"First"}, slow});
    // The first driver's lists go while the change holds the lock; the block must not touch them.
    auto change = std::async(std::launch::async, [&] { host->command(StandaloneHost::kSelectDriver + 1); });
    // After 100 ms the command is inside the 300 ms init and holds the lock, with about 200 ms to
    // go. A callback that waited would clearly exceed the 50 ms allowed below.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long before = host->skippedBlocks();
    const auto started = std::chrono::steady_clock::now();
    StandaloneHost::blockCallback();
    // Taken before the other thread is joined, so the time measured is the callback's alone.
    const auto took = std::chrono::steady_clock::now() - started;
    change.get();
    EXPECT_EQ(host->skippedBlocks(), before + 1);
    EXPECT_LT(took, std::chrono::milliseconds(50)) << "the callback never waits for the lock";
}

}  // namespace

namespace {

// The live mode on a driver whose init fails: the reports say why, the run ends with status 1 and one
// line, and no stream was started.
TEST(LiveOnFakes, ADriverThatCannotStartEndsTheRunWithStatus1) {
    using namespace standalone_test;
    DriverPlan broken{"Broken"};
    broken.failInit = ZQ_ERROR_AUDIO_CANNOT_OPEN;
    plans = {broken};
    reports.clear();
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    testing::internal::CaptureStderr();
    const int status = qorv::host::runLive({"Broken", std::nullopt, {}}, out, fakeSetup());
    const std::string said = testing::internal::GetCapturedStderr();
    std::fclose(out);
    // There is no fixture here to reset the global list, so the test empties it itself.
    plans.clear();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(said, "qorv: audio driver 'Broken' could not be started\n");
    EXPECT_EQ(reports, std::vector<Report>{(Report{"menu_driver", ZQ_ERROR_AUDIO_CANNOT_OPEN})});
}

// A driver that starts but runs no mode would only print silence for ever: the run ends at once with
// status 1, one line of its own after the host's report, and no level line.
TEST(LiveOnFakes, NoModeToRunEndsTheRunWithStatus1) {
    using namespace standalone_test;
    DriverPlan noModes{"Empty", {}};
    DriverPlan failingMode{"Refusing"};
    failingMode.failMode = ZQ_ERROR_AUDIO_CANNOT_OPEN;
    struct Case {
        DriverPlan plan;
        std::optional<int> mode;
        std::string says;
        std::vector<Report> reported;
    };
    // The second case asks for mode 3 of a driver without modes and expects the same line as when
    // no mode is asked for: the empty list decides before the number does.
    const Case cases[] = {
        {noModes,
         std::nullopt,
         "qorv: driver 'Empty' has no usable mode, so no audio can flow\n",
         {{"menu_driver", qorv::host::noUsableModeMessage("Empty")}}},
        {noModes,
         3,
         "qorv: driver 'Empty' has no usable mode, so no audio can flow\n",
         {{"menu_driver", qorv::host::noUsableModeMessage("Empty")}}},
        {failingMode,
         std::nullopt,
         "qorv: no mode of driver 'Refusing' could be opened, so no audio can flow\n",
         {{"menu_mode", ZQ_ERROR_AUDIO_CANNOT_OPEN}}},
    };
    for (const Case& c : cases) {
        plans = {c.plan};
        reports.clear();
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        testing::internal::CaptureStderr();
        const int status = qorv::host::runLive({c.plan.name, c.mode, {}}, out, fakeSetup());
        const std::string said = testing::internal::GetCapturedStderr();
        // Going from writing to reading on one stream needs a repositioning call, and the reading
        // has to begin at the start.
        std::rewind(out);
        char printed[256] = {};
        const size_t length = std::fread(printed, 1, sizeof printed - 1, out);
        std::fclose(out);
        plans.clear();
        EXPECT_EQ(status, 1) << c.plan.name;
        EXPECT_EQ(said, c.says);
        EXPECT_EQ(reports, c.reported) << c.plan.name;
        EXPECT_EQ(std::string(printed, length), "") << c.plan.name << ": no report of a run that never ran";
    }
}

}  // namespace
