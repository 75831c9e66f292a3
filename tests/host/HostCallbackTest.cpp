// The host's side of the plug-in interface in place: the callback's answers and an effect made and
// driven only through its record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "host/HostCallback.h"
#include "host/Plugin.h"
#include "host/Render.h"

namespace {

using qorv::host::hostCallback;
using qorv::host::Plugin;

// Calls the callback with a null effect and a null buffer, so each answer rests on the request
// number alone. The version request is the one that gets a value other than 0; the last two rows,
// -1 and 12345, hold unknown requests to a plain 0.
TEST(HostCallback, AnswersTheRequestsOfAnEffect) {
    struct Case {
        int32_t opcode;
        intptr_t answer;
    };
    const Case cases[] = {
        {audioMasterVersion, 2400},
        {audioMasterIdle, 0},
        {audioMasterAutomate, 0},
        {audioMasterCurrentId, 0},
        {audioMasterSizeWindow, 0},
        {audioMasterGetSampleRate, 0},
        {audioMasterGetProductString, 0},
        {audioMasterCanDo, 0},
        {-1, 0},
        {12345, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hostCallback(nullptr, c.opcode, 0, 0, nullptr, 0.0f), c.answer) << c.opcode;
}

TEST(HostCallback, GivesItsOwnNameAsVendor) {
    char text[kVstMaxVendorStrLen];
    // Leaves no zero byte in the buffer, so the string comparison below holds only if the callback
    // writes the terminator itself.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(hostCallback(nullptr, audioMasterGetVendorString, 0, 0, text, 0.0f), 1);
    EXPECT_STREQ(text, "QORV");
    // With nowhere to put the name, the answer is 0 instead of 1 and nothing is written.
    EXPECT_EQ(hostCallback(nullptr, audioMasterGetVendorString, 0, 0, nullptr, 0.0f), 0);
}

TEST(HostPlugin, MakesTheEffectWithOneInputTwoOutputsAndItsStartSettings) {
    Plugin plugin;
    // Stops the test here on failure, because the next lines dereference the record.
    ASSERT_TRUE(plugin.valid());
    EXPECT_EQ(plugin.record()->magic, kEffectMagic);
    EXPECT_EQ(plugin.record()->numInputs, 1);
    EXPECT_EQ(plugin.record()->numOutputs, 2);
    EXPECT_FLOAT_EQ(plugin.parameter(Plugin::kSwitchParameter), 1.0f);
    // The record holds the parameter in its own units, so it is converted back before comparing
    // with 1500 knob units.
    EXPECT_FLOAT_EQ(qorv::host::parameterToKnob(plugin.parameter(Plugin::kCutoffParameter)), 1500.0f);
}

TEST(HostPlugin, TakesTheKnobInKnobUnits) {
    Plugin plugin;
    ASSERT_TRUE(plugin.valid());
    // Both ends of the range and two points within it go to a parameter and back. Floats near
    // 20000 lie about 0.002 apart, so a tolerance of 0.001 demands the exact value there, while
    // near 10010 it allows one step.
    for (float units : {20.0f, 464.0f, 10010.0f, 20000.0f}) {
        plugin.setParameter(Plugin::kCutoffParameter, qorv::host::knobToParameter(units));
        EXPECT_NEAR(qorv::host::parameterToKnob(plugin.parameter(Plugin::kCutoffParameter)), units, 1e-3f);
    }
}

TEST(HostPlugin, SendsBothOutputsTheFilteredInput) {
    Plugin plugin;
    ASSERT_TRUE(plugin.valid());
    qorv::host::prepareEffect(plugin, 48000, {});
    // A constant is what a high-pass filter removes: the step decays towards zero.
    float input[2048], left[2048], right[2048];
    for (float& x : input) x = 0.5f;
    plugin.process(input, left, right, 2048);
    // The first sample of the step passes almost whole, above 0.4 of the 0.5 sent in. By the last,
    // 2047 samples or about 43 ms later, it must have decayed below 0.01.
    EXPECT_GT(left[0], 0.4f);
    EXPECT_LT(std::abs(left[2047]), 0.01f);
    // Compares bytes, so the two outputs must be identical and not merely close.
    EXPECT_EQ(0, std::memcmp(left, right, sizeof left));
}

}  // namespace
