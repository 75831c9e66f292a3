// The live job's choice of driver and mode from the command line: a name must be given to choose a
// driver, and a mode's number is read as the decimal number --list prints, nothing else.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/Arguments.h"

namespace {

using qorv::host::Command;
using testing::HasSubstr;

struct Parsed {
    bool ok;
    Command command;
    std::string error;
};

// The words are taken by value, which gives parseArguments writable characters that stay alive
// until the call returns. The first pointer is the option itself, with no program name before it,
// and no null pointer ends the array, so the count alone marks its end.
Parsed parse(std::vector<std::string> words) {
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    Parsed parsed{};
    parsed.ok = qorv::host::parseArguments(static_cast<int>(pointers.size()), pointers.data(), parsed.command,
                                           parsed.error);
    return parsed;
}

TEST(LiveArguments, TakeADriversNameAndADecimalModeNumber) {
    struct Case {
        std::vector<std::string> words;
        std::string driver;
        std::optional<int> mode;
    };
    // Both spellings are covered, the value as the next word and after an equals sign. An empty
    // driver and nullopt stand for options that were not given. "010" must give 10, where a
    // reading that honoured the octal prefix would give 8.
    const Case cases[] = {
        {{"--live"}, "", std::nullopt},
        {{"--live", "--driver", "ALSA"}, "ALSA", std::nullopt},
        {{"--live", "--driver=JACK (studio)"}, "JACK (studio)", std::nullopt},
        {{"--live", "--mode", "2"}, "", 2},
        {{"--live", "--mode=16"}, "", 16},
        {{"--live", "--mode", "010"}, "", 10},  // leading zeros are still decimal
        {{"--live", "--mode", "4096"}, "", 4096},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.words);
        ASSERT_TRUE(parsed.ok) << c.words.back() << ": " << parsed.error;
        EXPECT_EQ(parsed.command.job, Command::Job::Live);
        EXPECT_EQ(parsed.command.driverName, c.driver) << c.words.back();
        EXPECT_EQ(parsed.command.mode, c.mode) << c.words.back();
    }
}

TEST(LiveArguments, RefuseAnEmptyDriverNameAndModesThatAreNoDecimalNumber) {
    struct Case {
        std::vector<std::string> words;
        const char* says;
    };
    // The checks look for these as substrings. The driver text is also the start of the message
    // for a missing name, while the two mode messages part after "number".
    const char* const modeNumber = "--mode wants a mode's number as qorv --list shows it";
    const char* const driverName = "--driver wants a driver's name";
    // With 4096 accepted above, 0 and 4097 sit just outside the accepted range. The twenty nines
    // exceed even an unsigned 64-bit integer, so they must be refused and not wrapped or clamped
    // into range.
    const Case cases[] = {
        {{"--live", "--driver="}, driverName},
        {{"--live", "--driver", ""}, driverName},
        {{"--live", "--mode", "0x10"}, modeNumber},
        {{"--live", "--mode=0X10"}, modeNumber},
        {{"--live", "--mode", "1e1"}, modeNumber},
        {{"--live", "--mode", "2.0"}, modeNumber},
        {{"--live", "--mode", "+2"}, modeNumber},
        {{"--live", "--mode", " 2"}, modeNumber},
        {{"--live", "--mode", "2 "}, modeNumber},
        {{"--live", "--mode", "0"}, modeNumber},
        {{"--live", "--mode", "4097"}, modeNumber},
        {{"--live", "--mode", "99999999999999999999"}, modeNumber},
        {{"--live", "--mode="}, modeNumber},
        {{"--live", "--driver"}, "--driver wants a driver's name after it"},
        {{"--live", "--mode"}, "--mode wants a mode's number after it"},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.words);
        EXPECT_FALSE(parsed.ok) << c.words.back();
        // The quotes make a leading or trailing space visible in the failure text.
        EXPECT_THAT(parsed.error, HasSubstr(c.says)) << "'" << c.words.back() << "'";
    }
}

}  // namespace
