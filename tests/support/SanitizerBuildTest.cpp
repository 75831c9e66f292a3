// The sanitizer build's own promise: undefined behaviour that a sample rate or a cutoff from outside
// can cause stops the program there, so the test that meets it fails. A float-to-int cast out of
// range is one that the undefined group alone does not check. Built only into that build.
#include <gtest/gtest.h>

#include <cstdint>

namespace {

int32_t truncated(float value) { return static_cast<int32_t>(value); }

TEST(SanitizerBuild, StopsAtAFloatToIntCastOutOfRange) {
    volatile float rate = 1e10f;  // volatile, so that the cast happens at run time
    EXPECT_DEATH(truncated(rate), "outside the range of representable values");
    EXPECT_EQ(truncated(48000.0f), 48000);
}

}  // namespace
