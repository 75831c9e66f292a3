// Without a display the program cannot open its window: it says so on one line, points to the jobs
// that need none, and ends with status 2 before touching any audio.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/Environment.h"
#include "tests/support/Program.h"

namespace {

using testing::HasSubstr;

TEST(QorvWithoutDisplay, SaysSoOnOneLineAndEndsWithStatus2) {
    struct Case {
        const char* what;
        std::optional<const char*> display;  // none unsets DISPLAY
    };
    // No server listens on display 54321: its socket does not exist.
    const Case cases[] = {{"DISPLAY unset", std::nullopt}, {"DISPLAY empty", ""}, {"no server", ":54321"}};
    for (const Case& c : cases) {
        zq_test::SavedEnvironment saved{"DISPLAY", "WAYLAND_DISPLAY"};
        unsetenv("WAYLAND_DISPLAY");
        if (c.display)
            setenv("DISPLAY", *c.display, 1);
        else
            unsetenv("DISPLAY");
        const zq_test::ProgramRun run = zq_test::runProgram(QORV_PROGRAM, {});
        EXPECT_EQ(run.exitCode, 2) << c.what << ": " << run.errors;
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << c.what << ": " << run.errors;
        for (const char* job : {"no display", "--demo", "--render", "--live"})
            EXPECT_THAT(run.errors, HasSubstr(job)) << c.what;
    }
}

TEST(QorvWithoutDisplay, EffectSettingsWithoutAJobAreRefused) {
    const zq_test::ProgramRun run = zq_test::runProgram(QORV_PROGRAM, {"--off"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.errors, HasSubstr("--demo, --render or --live"));
}

}  // namespace
