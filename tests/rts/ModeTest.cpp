// Mode names: the parts that are nonzero, joined by ", ", the rate right-aligned in kHz.
#include <gtest/gtest.h>

#include <string>

#include "ZQ/Rts/Rts.h"

namespace {

// Checks the text that a ZQ_Rts::Mode builds from its four constructor numbers, and that those
// numbers are stored unchanged. Table rows go through one parameterized test, while negative
// values have a test of their own.
struct NameCase {
    int32_t rate, bits, block, channels;
    const char* name;
};

// The block size never shows in a name: with only block 256 and 6 channels set, the text is "6
// ch". Counts 1 to 4 have words, 5 and up are digits. The rate is padded to five characters, so
// 8000 gives "  8.0" and 1000000 overflows the width as "1000.0".
const NameCase kNames[] = {
    {48000, 16, 480, 2, " 48.0 kHz, 16 bit, stereo"},
    {48000, 32, 480, 4, " 48.0 kHz, 32 bit, quadro"},
    {192000, 16, 1920, 2, "192.0 kHz, 16 bit, stereo"},
    {44100, 32, 441, 8, " 44.1 kHz, 32 bit, 8 ch"},
    {96000, 24, 960, 1, " 96.0 kHz, 24 bit, mono"},
    {96000, 24, 960, 3, " 96.0 kHz, 24 bit, trio"},
    {44100, 16, 441, 5, " 44.1 kHz, 16 bit, 5 ch"},
    {48000, 16, 480, 0, " 48.0 kHz, 16 bit"},
    {48000, 0, 480, 2, " 48.0 kHz, stereo"},
    {0, 32, 256, 2, "32 bit, stereo"},
    {0, 0, 256, 6, "6 ch"},
    {0, 0, 0, 0, ""},
    {8000, 8, 80, 0, "  8.0 kHz, 8 bit"},
    {1000000, 32, 1, 64, "1000.0 kHz, 32 bit, 64 ch"},
};

class ModeName : public testing::TestWithParam<NameCase> {};

TEST_P(ModeName, ShowsTheNonzeroParts) {
    const NameCase& c = GetParam();
    const ZQ_Rts::Mode mode(c.rate, c.bits, c.block, c.channels);
    EXPECT_STREQ(mode.name, c.name);
    EXPECT_EQ(mode.rate, c.rate);
    EXPECT_EQ(mode.bits, c.bits);
    EXPECT_EQ(mode.block, c.block);
    EXPECT_EQ(mode.channels, c.channels);
}

INSTANTIATE_TEST_SUITE_P(Table, ModeName, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<NameCase>& info) {
                             // Test names must be unique, and block is left out here, so two rows
                             // may not differ in block alone.
                             const NameCase& c = info.param;
                             return "Rate" + std::to_string(c.rate) + "Bits" + std::to_string(c.bits) +
                                    "Channels" + std::to_string(c.channels);
                         });

// A part is dropped for being zero, not for being below one, so negative numbers still print.
TEST(ModeName, ShowsOtherCountsAsNumbers) {
    const ZQ_Rts::Mode mode(-2000000000, -2000000000, 0, -2000000000);
    EXPECT_STREQ(mode.name, "-2000000.0 kHz, -2000000000 bit, -2000000000 ch");
}

}  // namespace
