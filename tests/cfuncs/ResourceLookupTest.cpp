// Resources found by name, on every platform: the files under tests/fixtures/resources, linked into
// this program (a table of our own on Linux, "DATA" resources on Windows).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ZQ_cfuncs/ZQ_cfuncs.h"
#include "tests/cfuncs/TestSupport.h"

namespace {

// Pictures are read in place as 32-bit words; the Linux table keeps 16 bytes for vector loads.
#if defined(_WIN32)
constexpr std::uintptr_t kAlignment = 4;
#else
constexpr std::uintptr_t kAlignment = 16;
#endif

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
    const std::string knob("KNOB\0\x7f\x80\xff", 8);
    const Case cases[] = {
        {"bgnd", "BGND", allByteValues()},
        {"BGND", "BGND", allByteValues()},
        {"bGnD", "BGND", allByteValues()},
        {"knob", "KNOB", knob},
        {"Knob", "KNOB", knob},
#if !defined(_WIN32)
        {"empty", "EMPTY", ""},  // the resource compiler of the Windows build takes no empty file
#endif
    };
    CatchReports catcher;
    for (const Case& c : cases) {
        const ZQ_ResourceEntry* entry = ZQ_resource_entry(c.asked);
        ASSERT_NE(entry, nullptr) << c.asked;
        EXPECT_STREQ(entry->name, c.storedName);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry->data), entry->size), c.bytes) << c.asked;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(entry->data) % kAlignment, 0u) << c.asked;
        EXPECT_EQ(ZQ_resource(c.asked), entry->data) << c.asked;
        EXPECT_EQ(ZQ_resource_entry(c.asked), entry) << "one entry per resource, kept";
    }
    EXPECT_TRUE(CatchReports::reports().empty());
}

TEST(Resource, MissingNameIsReportedByItselfAndGivesNull) {
    struct Case {
        const char* asked;
        const char* shown;
    };
    const Case cases[] = {
        {"nosuch", "nosuch"}, {"bgnd.bin", "bgnd.bin"}, {"bgn", "bgn"}, {"bgndx", "bgndx"}, {"", ""},
        {"README", "README"}, {nullptr, "(null)"},
    };
    for (const Case& c : cases) {
        CatchReports catcher;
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

}  // namespace
