// The stand-alone program's Win32 window: its menus driven by WM_COMMAND with the menu's command
// numbers and read back through GetMenu and GetMenuItemInfoA, in a window of this process (Wine keeps a
// menu's items in the process that made it), and qorv.exe itself as a user starts and closes it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "qorv/app/EditorLayout.h"
#include "qorv/app/Product.h"
#include "tests/windows/HostWindowFixture.h"

namespace {

using namespace host_window_test;

TEST_F(HostWindowTest, WithoutDriversTheMenuBarHoldsTheFixedItemsAndOneUnconnectedInstance) {
    open({});
    EXPECT_EQ(reports(), std::vector<std::string>{qorv::host::kNoDrivers});

    const auto top = entries(bar);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].text, "&Audio");
    EXPECT_TRUE(top[0].popup);
    EXPECT_EQ(top[1].text, "&Channel");
    EXPECT_TRUE(top[1].popup);
    EXPECT_EQ(top[2].text, "&Help (online)");
    EXPECT_EQ(top[2].command, StandaloneHost::kHelp);

    // No driver items: the separator and the empty Mode menu.
    const auto audioItems = entries(audio);
    ASSERT_EQ(audioItems.size(), 2u);
    EXPECT_TRUE(audioItems[0].separator);
    EXPECT_EQ(audioItems[1].text, "&Mode");
    EXPECT_EQ(GetMenuItemCount(mode), 0);

    const auto channelItems = entries(channel);
    ASSERT_EQ(channelItems.size(), 6u);
    EXPECT_EQ(channelItems[0].text, "1. Unconnected");
    EXPECT_EQ(channelItems[0].command, StandaloneHost::kSelectInstance);
    EXPECT_TRUE(channelItems[0].radio);
    EXPECT_TRUE(channelItems[0].checked);
    EXPECT_TRUE(channelItems[1].separator);
    EXPECT_EQ(channelItems[2].text, "&Input");
    EXPECT_TRUE(channelItems[3].separator);
    EXPECT_EQ(channelItems[4].text, "&Add");
    EXPECT_EQ(channelItems[4].command, StandaloneHost::kAdd);
    EXPECT_FALSE(channelItems[4].grayed);
    EXPECT_EQ(channelItems[5].text, "&Delete");
    EXPECT_EQ(channelItems[5].command, StandaloneHost::kDelete);
    EXPECT_TRUE(channelItems[5].grayed);
    EXPECT_EQ(GetMenuItemCount(input), 0);
}

TEST_F(HostWindowTest, TheTitleIsTheProductAndTheClientAreaTheEditor) {
    open({});
    char title[128] = {};
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, qorv::productString());
    HWND effect = FindWindowExA(window, nullptr, qorv::host::kEffectWindowClass, nullptr);
    ASSERT_NE(effect, nullptr);
    for (HWND shown : {window, effect}) {
        const SIZE size = clientSize(shown);
        EXPECT_EQ(size.cx, qorv::layout::kWidth);
        EXPECT_EQ(size.cy, qorv::layout::kHeight);
    }
    RECT frame{};
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.left, 50);
    EXPECT_EQ(frame.top, 50);
}

// An effect that has an editor but gives no rectangle for it.
intptr_t dispatchWithoutRect(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                             float opt) {
    if (opcode == effEditGetRect) return 0;
    return standalone_test::FakeEffect::dispatch(effect, opcode, index, value, ptr, opt);
}
AEffect* effectWithoutRect(audioMasterCallback host) {
    AEffect* effect = standalone_test::FakeEffect::entry(host);
    if (effect) effect->dispatcher = dispatchWithoutRect;
    return effect;
}

TEST_F(HostWindowTest, AnEditorWithoutRectangleGetsTheFallbackClientAreaAfterAReport) {
    open({}, &effectWithoutRect);
    EXPECT_EQ(reports(), (std::vector<std::string>{qorv::host::kNoDrivers, qorv::host::kNoEditorRect}));
    const SIZE size = clientSize(window);
    EXPECT_EQ(size.cx, StandaloneHost::kFallbackWidth);
    EXPECT_EQ(size.cy, StandaloneHost::kFallbackHeight);
}

TEST_F(HostWindowTest, AddSelectAndDeleteShowInTheChannelMenu) {
    open({});
    struct Step {
        UINT command;
        std::vector<std::string> names;
        std::vector<int> checked;
        bool deleteGrayed;
    };
    const std::vector<Step> steps{
        {StandaloneHost::kAdd, {"1. Unconnected", "2. Unconnected"}, {1}, false},
        {StandaloneHost::kAdd, {"1. Unconnected", "2. Unconnected", "3. Unconnected"}, {2}, false},
        {StandaloneHost::kSelectInstance + 0,
         {"1. Unconnected", "2. Unconnected", "3. Unconnected"},
         {0},
         false},
        // Selecting the current one again keeps it checked.
        {StandaloneHost::kSelectInstance + 0,
         {"1. Unconnected", "2. Unconnected", "3. Unconnected"},
         {0},
         false},
        {StandaloneHost::kDelete, {"1. Unconnected", "2. Unconnected"}, {0}, false},
        {StandaloneHost::kDelete, {"1. Unconnected"}, {0}, true},
        // Delete is disabled below two: the last instance stays.
        {StandaloneHost::kDelete, {"1. Unconnected"}, {0}, true},
        // Commands of no group, and of an instance that does not exist, change nothing.
        {0x8000, {"1. Unconnected"}, {0}, true},
        {StandaloneHost::kSelectInstance + 5, {"1. Unconnected"}, {0}, true},
    };
    // Only the menu's own form is a command: not an accelerator's (high word 1), nor a control's.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(StandaloneHost::kAdd, 1), 0);
    SendMessageA(window, WM_COMMAND, StandaloneHost::kAdd, reinterpret_cast<LPARAM>(window));
    EXPECT_EQ(radioTexts(channel), std::vector<std::string>{"1. Unconnected"});
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        command(steps[i].command);
        EXPECT_EQ(radioTexts(channel), steps[i].names);
        EXPECT_EQ(checkedPositions(channel), steps[i].checked);
        EXPECT_EQ(deleteGrayed(), steps[i].deleteGrayed);
    }
    // The items' commands follow their places after a delete.
    const auto items = entries(channel);
    EXPECT_EQ(items[0].command, StandaloneHost::kSelectInstance);
}

TEST_F(HostWindowTest, AddIsGrayedAtThirtyTwoInstancesAndComesBackWithADelete) {
    open({}, &standalone_test::FakeEffect::entry);
    const auto addGrayed = [this] { return entries(channel)[entries(channel).size() - 2].grayed; };
    for (int count = 1; count < StandaloneHost::kMaxInstances; ++count) {
        EXPECT_FALSE(addGrayed()) << count << " instances";
        command(StandaloneHost::kAdd);
    }
    EXPECT_TRUE(addGrayed());
    EXPECT_EQ(radioTexts(channel).size(), 32u);
    EXPECT_EQ(radioTexts(channel).back(), "32. Unconnected");
    command(StandaloneHost::kAdd);  // a 33rd is refused
    EXPECT_EQ(radioTexts(channel).size(), 32u);
    command(StandaloneHost::kDelete);
    EXPECT_FALSE(addGrayed());
    EXPECT_EQ(radioTexts(channel).size(), 31u);
}

TEST_F(HostWindowTest, AnAddWhoseEffectCannotBeMadeIsReportedAndLeavesNothingBehind) {
    open({}, &standalone_test::FakeEffect::entry);
    standalone_test::FakeEffect::refuse = true;
    command(StandaloneHost::kAdd);
    standalone_test::FakeEffect::refuse = false;
    EXPECT_EQ(reports(), (std::vector<std::string>{qorv::host::kNoDrivers, qorv::host::kNoEffect}));
    EXPECT_EQ(radioTexts(channel), std::vector<std::string>{"1. Unconnected"});
    EXPECT_EQ(checkedPositions(channel), std::vector<int>{0});
    EXPECT_TRUE(deleteGrayed());
}

TEST_F(HostWindowTest, InstancesAreNamedAfterTheDriversInputsAndFollowTheInputMenu) {
    using standalone_test::FakeDriver;
    standalone_test::DriverPlan first;
    first.name = "Fake one";
    first.modes = {{44100, 32, 64, 2}, {48000, 32, 128, 2}};
    standalone_test::DriverPlan second;
    second.name = "Fake two";
    second.inputs = {"Mono"};
    standalone_test::plans = {first, second};
    open({{&FakeDriver::classInit, &FakeDriver::classExit}});
    EXPECT_TRUE(reports().empty());

    EXPECT_EQ(radioTexts(audio), (std::vector<std::string>{"Fake one", "Fake two"}));
    EXPECT_EQ(checkedPositions(audio), std::vector<int>{0});
    EXPECT_EQ(entries(audio)[1].command, StandaloneHost::kSelectDriver + 1);
    EXPECT_EQ(GetMenuItemCount(mode), 2);
    EXPECT_EQ(checkedPositions(mode), std::vector<int>{0});
    EXPECT_EQ(radioTexts(input), (std::vector<std::string>{"Left", "Right"}));
    EXPECT_EQ(checkedPositions(input), std::vector<int>{0});

    command(StandaloneHost::kAdd);
    command(StandaloneHost::kAdd);
    EXPECT_EQ(radioTexts(channel), (std::vector<std::string>{"1. Left", "2. Right", "3. Unconnected"}));
    EXPECT_TRUE(checkedPositions(input).empty());  // the third is current and unconnected

    command(StandaloneHost::kConnectInput + 0);
    EXPECT_EQ(radioTexts(channel), (std::vector<std::string>{"1. Left", "2. Right", "3. Left"}));
    EXPECT_EQ(checkedPositions(input), std::vector<int>{0});
    command(StandaloneHost::kSelectInstance + 1);
    EXPECT_EQ(checkedPositions(input), std::vector<int>{1});

    command(StandaloneHost::kSelectMode + 1);
    EXPECT_EQ(checkedPositions(mode), std::vector<int>{1});

    // A driver with one input: the instances beyond it lose theirs.
    command(StandaloneHost::kSelectDriver + 1);
    EXPECT_EQ(checkedPositions(audio), std::vector<int>{1});
    EXPECT_EQ(radioTexts(input), std::vector<std::string>{"Mono"});
    EXPECT_EQ(radioTexts(channel), (std::vector<std::string>{"1. Mono", "2. Unconnected", "3. Mono"}));
    EXPECT_EQ(checkedPositions(mode), std::vector<int>{0});
}

// qorv.exe as a user runs it: here without audio drivers, it opens its window on the editor, answers
// the menu from another process and ends with status 0 when its window is closed.
TEST(HostProgramTest, QorvExeOpensItsWindowAndEndsWhenClosed) {
    std::string commandLine = "\"" QORV_EXE "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    HWND window = findMainWindow(process.dwProcessId, std::chrono::seconds(30));
    EXPECT_NE(window, nullptr);
    if (window) {
        char title[128] = {};
        GetWindowTextA(window, title, sizeof title);
        EXPECT_STREQ(title, qorv::productString());
        HWND effect = FindWindowExA(window, nullptr, qorv::host::kEffectWindowClass, nullptr);
        ASSERT_NE(effect, nullptr);
        const SIZE size = clientSize(effect);
        EXPECT_EQ(size.cx, qorv::layout::kWidth);
        EXPECT_EQ(size.cy, qorv::layout::kHeight);
        // Add, then the second instance's editor opens in the same effect window.
        SendMessageA(window, WM_COMMAND, StandaloneHost::kAdd, 0);
        EXPECT_NE(FindWindowExA(effect, nullptr, nullptr, nullptr), nullptr);
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    EXPECT_EQ(status, 0u);
    if (!window) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// The run time is linked in statically, so the program asks only for DLLs that every Windows has.
TEST(HostProgramTest, QorvExeImportsOnlyTheSystemsOwnLibraries) {
    // Mapped as an image, without running it or loading what it imports.
    HMODULE program = LoadLibraryExA(QORV_EXE, nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(program, nullptr);
    const auto* base = reinterpret_cast<const BYTE*>(program);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    EXPECT_EQ(headers->FileHeader.Characteristics & IMAGE_FILE_DLL, 0);
    EXPECT_EQ(headers->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    const IMAGE_DATA_DIRECTORY& directory =
        headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    ASSERT_NE(directory.VirtualAddress, 0u);
    const std::vector<std::string> system = {"kernel32.dll", "user32.dll", "gdi32.dll",
                                             "comdlg32.dll", "msvcrt.dll", "shell32.dll",
                                             "advapi32.dll", "ole32.dll",  "winmm.dll"};
    int count = 0;
    for (const auto* entry =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         entry->Name != 0; ++entry, ++count) {
        std::string name = reinterpret_cast<const char*>(base + entry->Name);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_NE(std::find(system.begin(), system.end(), name), system.end()) << name << " is no system DLL";
    }
    EXPECT_GT(count, 0);
    FreeLibrary(program);
}

// The main window's class takes the program's one icon group by name; there is no small one.
TEST(HostProgramTest, QorvExeHoldsOneIconGroupNamedIcon) {
    HMODULE program = LoadLibraryExA(QORV_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);
    EXPECT_NE(FindResourceA(program, "ICON", MAKEINTRESOURCEA(14)), nullptr);  // RT_GROUP_ICON
    EXPECT_EQ(FindResourceA(program, "COMBOSMALLICON", MAKEINTRESOURCEA(14)), nullptr);
    FreeLibrary(program);
}

}  // namespace
