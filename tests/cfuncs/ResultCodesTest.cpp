/*
 * Holds the result codes to their exact texts and to distinct addresses. A code is itself a
 * pointer to its text, so the table pairs each one with the wording expected, and a single test
 * walks the rows, comparing contents first and then collecting the addresses in a set. Matching
 * text alone would not be enough, since two codes with one address could not be told apart by
 * comparing pointers.
 */
#include <gtest/gtest.h>

#include <set>

#include "ZQ_cfuncs/ZQ_cfuncs.h"

namespace {

struct CodeText {
    ZQ_result code;
    const char* text;
};

// The texts are user-visible and some are compared against by other parts, so they are fixed here.
const CodeText allCodes[] = {
    {ZQ_OK, "Operation OK"},
    {ZQ_ERROR_UNKNOWN, "Unknown error"},
    {ZQ_ERROR_FILE_CANNOT_OPEN, "Cannot open file"},
    {ZQ_ERROR_FILE_CANNOT_READ, "Cannot read file"},
    {ZQ_ERROR_FILE_CANNOT_CLOSE, "Cannot close file"},
    {ZQ_ERROR_MEMORY_CANNOT_ALLOCATE, "Cannot allocate memory"},
    {ZQ_ERROR_MEMORY_CANNOT_REALLOC, "Cannot re-allocate memory"},
    {ZQ_ERROR_MEMORY_CANNOT_FREE, "Cannot free memory"},
    {ZQ_ERROR_PARAM_REQUIRED, "Argument required"},
    {ZQ_ERROR_RESOURCE_CANNOT_LOAD, "Cannot load resource"},
    {ZQ_ERROR_RESOURCE_CANNOT_FIND, "Cannot find resource"},
    {ZQ_ERROR_RESOURCE_CANNOT_LOCK, "Cannot lock resource"},
    {ZQ_ERROR_AUDIO, "Audio operating error"},
    {ZQ_ERROR_AUDIO_CANNOT_OPEN, "Cannot open audio device"},
    {ZQ_ERROR_AUDIO_CANNOT_INPUT_STOP, "Cannot stop input audio device"},
    {ZQ_ERROR_AUDIO_CANNOT_INPUT_CLOSE, "Cannot close input audio device"},
    {ZQ_ERROR_AUDIO_CANNOT_OUTPUT_RESET, "Cannot reset output audio device"},
    {ZQ_ERROR_AUDIO_CANNOT_OUTPUT_CLOSE, "Cannot close output audio device"},
    {ZQ_ERROR_COMMAND_NOT_FOUND, "Command not found"},
    {ZQ_ERROR_COMMAND_NOT_PARAM, "Param not found"},
    {ZQ_ERROR_COMMAND_NOT_SPACE, "Not enough space for command result"},
};

TEST(ResultCodes, EachCodeHasItsTextAndAnIdentityOfItsOwn) {
    std::set<const void*> identities;
    for (const CodeText& c : allCodes) {
        ASSERT_NE(c.code, nullptr) << c.text;
        EXPECT_STREQ(c.code, c.text);
        EXPECT_TRUE(identities.insert(c.code).second) << "shares its pointer: " << c.text;
    }
    // Pins the row count, so adding a row to the table means raising this number too.
    EXPECT_EQ(identities.size(), 21u);
}

}  // namespace
