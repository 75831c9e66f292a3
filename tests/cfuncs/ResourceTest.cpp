/*
 * Checks the lookup of embedded resources by name, the module handle, and the tool that turns
 * files into the resource table. The lookup tests read resources built into this program through
 * ZQ_resource_entry and ZQ_resource, and use CatchReports to see whether a report was raised. The
 * tool tests instead run a separate program on files made in a scratch folder and judge it by its
 * exit code, its error text and the table it writes.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ZQ_cfuncs/ZQ_cfuncs.h"
#include "tests/support/Program.h"

namespace {

std::string allByteValues() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
}

// The files under tests/fixtures/resources, as the names commands would use for them.
TEST(Resource, FindsEachFixtureByAnyCaseWithItsExactBytesAligned) {
    struct Case {
        const char* asked;
        const char* storedName;
        std::string bytes;
    };
    // The length is given because the fifth byte is zero: built from the pointer alone, the string
    // would stop after KNOB.
    const std::string knob("KNOB\0\x7f\x80\xff", 8);
    const Case cases[] = {
        {"bgnd", "BGND", allByteValues()},
        {"BGND", "BGND", allByteValues()},
        {"bGnD", "BGND", allByteValues()},
        {"knob", "KNOB", knob},
        {"Knob", "KNOB", knob},
        {"empty", "EMPTY", ""},
    };
    CatchReports catcher;
    for (const Case& c : cases) {
        const ZQ_ResourceEntry* entry = ZQ_resource_entry(c.asked);
        ASSERT_NE(entry, nullptr) << c.asked;
        EXPECT_STREQ(entry->name, c.storedName);
        // Built from pointer and size, so bytes after a zero are compared as well.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry->data), entry->size), c.bytes) << c.asked;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(entry->data) % 16, 0u) << c.asked;
        EXPECT_EQ(ZQ_resource(c.asked), entry->data) << c.asked;
    }
    EXPECT_TRUE(CatchReports::reports().empty());
}

TEST(Resource, MissingNameIsReportedByItselfAndGivesNull) {
    struct Case {
        const char* asked;
        const char* shown;
    };
    // A name has to match whole: bgn is too short for BGND, bgndx is too long, and bgnd.bin still
    // carries its extension.
    const Case cases[] = {
        {"nosuch", "nosuch"}, {"bgnd.bin", "bgnd.bin"}, {"bgn", "bgn"}, {"bgndx", "bgndx"}, {"", ""},
        {"README", "README"}, {nullptr, "(null)"},
    };
    for (const Case& c : cases) {
        CatchReports catcher;
        // The order matters: the list has to be still empty after this lookup, so that the one
        // report found below can only come from ZQ_resource.
        EXPECT_EQ(ZQ_resource_entry(c.asked), nullptr) << c.shown;
        EXPECT_TRUE(CatchReports::reports().empty()) << "the entry lookup reports nothing";

        EXPECT_EQ(ZQ_resource(c.asked), nullptr) << c.shown;
        ASSERT_EQ(CatchReports::reports().size(), 1u) << c.shown;
        const CaughtReport& report = CatchReports::reports()[0];
        EXPECT_EQ(report.caption, "ERROR");
        EXPECT_EQ(report.text.substr(0, report.text.find('\n')), std::string("Error: ") + c.shown);
        EXPECT_NE(report.text.find("\nProc: ZQ_resource\n"), std::string::npos) << report.text;
    }
}

TEST(Module, HandleIsTheLoadAddressOfThisProgram) {
    Dl_info info{};
    // dladdr finds the loaded object that contains an address and gives its base in dli_fbase. A
    // function compiled into this program serves as that address.
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&allByteValues), &info), 0);
    EXPECT_NE(hInstance, nullptr);
    EXPECT_EQ(hInstance, info.dli_fbase);
}

// zq_embed_resources run as the build runs it.
zq_test::ProgramRun runEmbedTool(const std::vector<std::string>& arguments) {
    return zq_test::runProgram(ZQ_EMBED_TOOL, arguments);
}

TEST(EmbedTool, RejectsFilesThatCannotBecomeResources) {
    struct Case {
        std::vector<std::string> files;  // made under the scratch folder, except those named missing*
        int exitCode;
        const char* errorMentions;
    };
    // A resource is named after its file without folder and extension, in upper case, so
    // a/Knob.dat and b/KNOB.png both become KNOB and clash.
    const Case cases[] = {
        {{"a/Knob.dat", "b/KNOB.png"}, 1, "'KNOB'"},
        {{"Knob.dat", "knob"}, 1, "'KNOB'"},
        {{"ok.bin", "missing.bin"}, 1, "missing.bin"},
        {{"folder.d/"}, 1, "folder.d"},
        {{"my-knob.dat"}, 1, "'MY-KNOB'"},
        {{"knöb.dat"}, 1, "knöb.dat"},
        {{"bgnd.bin", "Knob.dat", "pict.v2.raw", "snake_case_9"}, 0, ""},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        std::vector<std::string> arguments{(folder.path() / "out.cpp").string()};
        for (const std::string& file : c.files) {
            const auto path = folder.path() / file;
            // For folder.d/ the parent path is folder.d itself, so this call already makes the
            // folder and create_directory below finds it there, which is no error.
            std::filesystem::create_directories(path.parent_path());
            if (file.back() == '/') {
                std::filesystem::create_directory(path);
            } else if (file.rfind("missing", 0) != 0) {
                std::ofstream(path) << "data";
            }
            arguments.push_back(path.string());
        }
        const zq_test::ProgramRun run = runEmbedTool(arguments);
        const std::string context = "files starting " + c.files[0];
        EXPECT_EQ(run.exitCode, c.exitCode) << context << ": " << run.errors;
        EXPECT_NE(run.errors.find(c.errorMentions), std::string::npos) << context << ": " << run.errors;
        // A refused run must leave no table behind, and an accepted one must have written it.
        EXPECT_EQ(std::filesystem::exists(folder.path() / "out.cpp"), c.exitCode == 0) << context;
    }
}

// An unchanged table keeps its timestamp, so a rebuild recompiles nothing; a changed one is rewritten.
TEST(EmbedTool, RewritesTheTableOnlyWhenItChanges) {
    ScratchFolder folder;
    const auto input = folder.path() / "knob.dat";
    const auto output = folder.path() / "out.cpp";
    std::ofstream(input) << "one";
    ASSERT_EQ(runEmbedTool({output.string(), input.string()}).exitCode, 0);

    // A year back, so that a rewrite shows up even if both runs fall within one tick of the file
    // system's clock.
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    std::filesystem::last_write_time(output, longAgo);
    ASSERT_EQ(runEmbedTool({output.string(), input.string()}).exitCode, 0);
    EXPECT_EQ(std::filesystem::last_write_time(output), longAgo);

    // Same length as before, so only the contents tell that the input changed.
    std::ofstream(input) << "two";
    ASSERT_EQ(runEmbedTool({output.string(), input.string()}).exitCode, 0);
    EXPECT_NE(std::filesystem::last_write_time(output), longAgo);
}

}  // namespace
