// qorv --live on a machine without a sound card: ALSA opens, but no PCM takes any mode. The run must end
// with status 1 and say why, rather than print silent levels until someone stops it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Environment.h"
#include "tests/support/Program.h"

namespace {

using testing::HasSubstr;

TEST(QorvLiveWithoutDevice, EndsWithStatus1AndSaysThereIsNoUsableMode) {
    zq_test::SavedEnvironment saved{"ZQ_ALSA_PCM", "ZQ_NO_DIALOGS"};
    // A PCM name that no configuration defines, as the default PCM is on a machine without a card.
    setenv("ZQ_ALSA_PCM", "qorv_test_no_such_device", 1);
    setenv("ZQ_NO_DIALOGS", "1", 1);
    // A run that never ends is stopped by timeout (status 124) instead of hanging the suite.
    const zq_test::ProgramRun run =
        zq_test::runProgram("/usr/bin/timeout", {"20", QORV_PROGRAM, "--live", "--driver", "ALSA"});
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    // The host's report, as the error dialog would show it, then the line of the live job.
    EXPECT_THAT(run.errors, HasSubstr("Error: No usable audio mode on driver 'ALSA'")) << run.errors;
    EXPECT_THAT(run.errors, HasSubstr("Proc: menu_driver")) << run.errors;
    EXPECT_TRUE(run.errors.ends_with("qorv: driver 'ALSA' has no usable mode, so no audio can flow\n"))
        << run.errors;
    EXPECT_EQ(run.out, "");
}

}  // namespace
