// The editor's text labels as the application composes them on a headless window: each label's ink
// stays inside its rectangle, so no caption is cut. The faces are those the setup installs (the
// editor asks for Tahoma, which Debian's fonts-wine provides).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

#include "ZQ/Sound/Soundpipe.h"
#include "ZQ/Wid/Text/Text.h"
#include "qorv/app/Application.h"
#include "tests/app/AppFixture.h"
#include "tests/win/WinFixture.h"

namespace {

using App = ZQ_Application;

// The columns and rows with any alpha (inclusive), and the sum of all alpha.
struct Ink {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    long alpha = 0;
};

Ink inkOf(const ZQ_Pic_Base<ZQ_Pix_A32>& picture) {
    Ink ink;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const int a = picture.row(y)[x].a;
            if (a == 0) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ink.alpha += a;
        }
    return ink;
}

// The label's ink in its own rectangle, and the ink of the same line with room on every side: the
// rendering is placed on whole pixels, so a line that is not cut has the same ink in both.
struct Rendered {
    Ink shown, unbounded;
};

Rendered render(ZQ_Wid_Text& label) {
    Rendered r;
    label.update();
    r.shown = inkOf(label.picture);
    const int32_t width = label.width, height = label.height;
    label.width = 4 * width;
    label.height = 4 * height;
    label.update();
    r.unbounded = inkOf(label.picture);
    label.width = width;
    label.height = height;
    label.update();
    return r;
}

class EditorLabels : public InitialisedApp<> {
protected:
    void SetUp() override {
        InitialisedApp::SetUp();
        win.emplace(app.width, app.height);
        ASSERT_EQ(app.open(&*win), ZQ_OK);
    }
    void TearDown() override {
        app.close();
        InitialisedApp::TearDown();
    }

    std::optional<wintest::PictureWin> win;  // of the editor's size, known once init has run
};

TEST_F(EditorLabels, EveryCaptionFitsItsLabelWithAMargin) {
    // The value text at its lowest, its start and its widest.
    for (const float position : {20.0f, 1500.0f, 20000.0f}) {
        setFrequency(position);
        int labels = 0;
        for (int slot = 1; slot <= App::kWidgetSlots; ++slot) {
            auto* label = dynamic_cast<ZQ_Wid_Text*>(app.widget(slot));
            if (!label) continue;
            ++labels;
            const Rendered r = render(*label);
            const std::string about = std::string("\"") + label->text.get() + "\" in " +
                                      std::to_string(label->width) + " x " + std::to_string(label->height);
            ASSERT_GT(r.shown.alpha, 0) << about;
            EXPECT_EQ(r.shown.alpha, r.unbounded.alpha) << about << ": ink cut off";
            // An aligned line may touch the edge it is aligned to; every other side keeps a pixel clear.
            if (label->horz >= 0) {
                EXPECT_GE(r.shown.left, 1) << about;
            }
            if (label->horz <= 0) {
                EXPECT_LE(r.shown.right, label->width - 2) << about;
            }
            EXPECT_GE(r.shown.top, 1) << about;
            EXPECT_LE(r.shown.bottom, label->height - 2) << about;
        }
        EXPECT_EQ(labels, 4);  // the title, "Filter", "Cutoff frequency" and the value
    }
}

}  // namespace
