// The framework's base on Windows: the module handle (its resources: ../cfuncs/ResourceLookupTest.cpp), the
// error reporter with its box switched off, and the output file that replaces its target only once complete.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ZQ_cfuncs/OutputFile.h"
#include "ZQ_cfuncs/ZQ_cfuncs.h"
#include "tests/cfuncs/TestSupport.h"

namespace {

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(WindowsModule, HandleIsThisProgramsImage) {
    EXPECT_EQ(hInstance, static_cast<void*>(GetModuleHandleA(nullptr)));
}

// With ZQ_NO_DIALOGS (as ctest sets it) the report goes to standard error only and returns at once; a
// message box would wait for a click that never comes.
TEST(WindowsErrorReport, WithDialogsOffTheReportReachesStandardErrorOnly) {
    ASSERT_NE(std::getenv("ZQ_NO_DIALOGS"), nullptr);
    testing::internal::CaptureStderr();
    ZQ_error_func("Source.cpp", 42, "proc", "Jul  8 2012", "18:53:45", "Cannot open file");
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written,
              "ERROR\nError: Cannot open file\nFile: Source.cpp\nLine: 42\nProc: proc\nDate: Jul  8 2012\n"
              "Time: 18:53:45\n");
}

class WindowsOutputFile : public testing::Test {
protected:
    std::filesystem::path at(const char* name) { return scratch.path() / name; }
    // Everything in the folder but `kept`: no temporary may be left behind.
    std::size_t othersIn(const std::filesystem::path& kept) {
        std::size_t others = 0;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
            others += entry.path() != kept;
        return others;
    }
    ScratchFolder scratch;
};

TEST_F(WindowsOutputFile, ReplacesTheTargetOnlyWhenCommitted) {
    const std::filesystem::path target = at("preset.qorv");
    std::ofstream(target, std::ios::binary) << "old";

    ZQ_OutputFile file;
    ASSERT_EQ(file.open(target.string().c_str()), 0);
    ASSERT_EQ(file.write("new\r\n\0x", 7), 0);
    EXPECT_EQ(contentsOf(target), "old") << "the target is untouched while the new file is written";
    ASSERT_EQ(file.commit(), 0);
    EXPECT_EQ(contentsOf(target), std::string("new\r\n\0x", 7)) << "bytes as given, no text-mode translation";
    EXPECT_EQ(othersIn(target), 0u);

    ZQ_OutputFile discarded;
    ASSERT_EQ(discarded.open(target.string().c_str()), 0);
    ASSERT_EQ(discarded.write("lost", 4), 0);
    discarded.discard();
    EXPECT_EQ(contentsOf(target), std::string("new\r\n\0x", 7));
    EXPECT_EQ(othersIn(target), 0u);

    const std::filesystem::path fresh = at("fresh.bin");
    EXPECT_EQ(ZQ_OutputFile::writeWhole(fresh.string().c_str(), "abc", 3), 0);
    EXPECT_EQ(contentsOf(fresh), "abc");
}

TEST_F(WindowsOutputFile, RefusesWhatItCannotReplaceAndLeavesNothing) {
    const std::filesystem::path folder = at("folder");
    std::filesystem::create_directory(folder);
    const std::filesystem::path readOnly = at("read-only.bin");
    std::ofstream(readOnly, std::ios::binary) << "kept";
    SetFileAttributesA(readOnly.string().c_str(), FILE_ATTRIBUTE_READONLY);
    struct Case {
        std::string path;
        int failure;
    };
    const Case cases[] = {
        {folder.string(), EISDIR},
        {readOnly.string(), EACCES},
        {(at("no-such-folder") / "file.bin").string(), ENOENT},
        {"", ENOENT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZQ_OutputFile::writeWhole(c.path.c_str(), "x", 1), c.failure) << c.path;
    }
    EXPECT_EQ(contentsOf(readOnly), "kept");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratch.path())) ++entries;
    EXPECT_EQ(entries, 2u) << "no temporary left beside any target";
    SetFileAttributesA(readOnly.string().c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
