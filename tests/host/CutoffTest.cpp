// Users give the cutoff in hertz; the knob goes to the position whose cutoff, by the application's own
// square law, comes closest.
#include <gtest/gtest.h>

#include <cmath>

#include "qorv/app/Application.h"
#include "qorv/app/EditorLayout.h"

namespace {

using qorv::layout::kKnobMax;
using qorv::layout::kKnobMin;

float cutoffAt(float position) { return ZQ_Application::cutoffOf(position, kKnobMin, kKnobMax); }

TEST(KnobForCutoff, NoOtherPositionNearbyComesCloser) {
    for (double hertz = 20.0; hertz <= 20000.0; hertz += 0.37) {
        const float asked = static_cast<float>(hertz);
        const float position = ZQ_Application::positionFor(asked, kKnobMin, kKnobMax);
        ASSERT_GE(position, kKnobMin) << hertz;
        ASSERT_LE(position, kKnobMax) << hertz;
        const float miss = std::fabs(cutoffAt(position) - asked);
        // Within a few float steps of the cutoff itself, and no neighbour of the position does better.
        ASSERT_LE(miss, 4.0f * (std::nextafter(asked, 1e9f) - asked)) << hertz;
        for (float neighbour : {std::nextafter(position, 0.0f), std::nextafter(position, 1e9f)}) {
            if (neighbour < kKnobMin || neighbour > kKnobMax) continue;
            ASSERT_LE(miss, std::fabs(cutoffAt(neighbour) - asked)) << hertz;
        }
    }
}

TEST(KnobForCutoff, TheEndsOfTheRangeAreTheEndsOfTheKnob) {
    EXPECT_EQ(ZQ_Application::positionFor(20.0f, kKnobMin, kKnobMax), kKnobMin);
    EXPECT_EQ(ZQ_Application::positionFor(20000.0f, kKnobMin, kKnobMax), kKnobMax);
    EXPECT_EQ(cutoffAt(ZQ_Application::positionFor(cutoffAt(1500.0f), kKnobMin, kKnobMax)),
              cutoffAt(1500.0f));
}

}  // namespace
