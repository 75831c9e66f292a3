// The application's tests share this: an application initialised before each test and deleted after
// it, with what its exit prints (one "NULL WIDGET" line per empty widget slot on standard error) kept
// off the test's output.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ZQ/Sound/Soundpipe.h"
#include "qorv/app/Application.h"

template <class App = ZQ_Application>
class InitialisedApp : public testing::Test {
protected:
    void SetUp() override {
        ZQ_Soundpipe::current = nullptr;
        ASSERT_EQ(app.init(), ZQ_OK);
    }
    void TearDown() override {
        if (!exited) exitQuietly();
    }
    // Deletes what the application made, once; answers what that printed.
    std::string exitQuietly() {
        exited = true;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(app.exit(), ZQ_OK);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the host's standard output stays untouched";
        return errors;
    }

    // A change from the host: the payload and kind stored, then the notification.
    void setFrequency(float position) {
        app.frequencyParam.payload = ZQ_value::ofFloat(position).payload;
        app.frequencyParam.kind = ZQ_KIND_FLOAT;
        app.frequencyParam.changed(&app);
    }

    App app;
    bool exited = false;
};
