/*
 * Compares the program's module handle with the base address the dynamic loader reports, then
 * exercises the embedding tool from outside. The tool tests write input files into a scratch
 * folder, pass the output path followed by the inputs, and judge the run by its exit code, its
 * error text and what became of the output file.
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

// Any function of this program, to ask the loader where the program lies.
void anchor() {}

TEST(Module, HandleIsTheLoadAddressOfThisProgram) {
    Dl_info info{};
    // dladdr returns zero on failure, the reverse of most C calls, and info holds nothing usable
    // then, hence the ASSERT.
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&anchor), &info), 0);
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
    // Folder, extension and letter case do not tell resources apart: a/Knob.dat and b/KNOB.png
    // both come out as KNOB and clash.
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
        // A new folder for each case, so an out.cpp found below can only come from this run.
        ScratchFolder folder;
        std::vector<std::string> arguments{(folder.path() / "out.cpp").string()};
        for (const std::string& file : c.files) {
            const auto path = folder.path() / file;
            std::filesystem::create_directories(path.parent_path());
            if (file.back() == '/') {
                std::filesystem::create_directory(path);
            } else if (file.rfind("missing", 0) != 0) {
                // The temporary stream closes at the end of the statement, so the bytes are on
                // file before the tool starts.
                std::ofstream(path) << "data";
            }
            arguments.push_back(path.string());
        }
        const zq_test::ProgramRun run = runEmbedTool(arguments);
        const std::string context = "files starting " + c.files[0];
        EXPECT_EQ(run.exitCode, c.exitCode) << context << ": " << run.errors;
        EXPECT_NE(run.errors.find(c.errorMentions), std::string::npos) << context << ": " << run.errors;
        // A refused run must leave no table behind, not even a partial one.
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

    // A year back, so a rewrite shows even where file times are coarse.
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    std::filesystem::last_write_time(output, longAgo);
    ASSERT_EQ(runEmbedTool({output.string(), input.string()}).exitCode, 0);
    EXPECT_EQ(std::filesystem::last_write_time(output), longAgo);

    // Same length as "one", so comparing sizes alone would miss the change.
    std::ofstream(input) << "two";
    ASSERT_EQ(runEmbedTool({output.string(), input.string()}).exitCode, 0);
    EXPECT_NE(std::filesystem::last_write_time(output), longAgo);
}

}  // namespace
