// The text label through its commands: settings and their queries, its own copies of texts, lazy
// rendering, and the rendered line measured in the picture (placement, weight, height, colour). The
// fonts are those the setup installs (DejaVu), so the measures are stable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "ZQ/Core/Interpreter.h"
#include "ZQ/Wid/Text/Text.h"
#include "tests/support/Ink.h"
#include "tests/win/WinFixture.h"

namespace {

using wintest::PictureWin;

std::string handleText(const void* object) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%" PRIXPTR, reinterpret_cast<std::uintptr_t>(object));
    return text;
}

using zq_test::Ink;
using zq_test::inkOf;

class Labels : public testing::Test {
protected:
    // Command texts stay alive while the objects made from them live.
    char* keep(const std::string& text) { return texts_.emplace_back(text).data(); }

    // A label attached to the window and rendered once; a "%s" in the options takes `font`.
    ZQ_Wid_Text* shown(const std::string& options, int width, int height, const char* font = "DejaVu Sans") {
        ZQ_Wid_Text* label = nullptr;
        const std::string command = "ZQ_Wid_Text -l 10 -t 35 -w " + std::to_string(width) + " -h " +
                                    std::to_string(height) + (options.empty() ? "" : " " + options);
        EXPECT_EQ(ZQ_command(keep(command), &label, font), ZQ_OK) << command;
        EXPECT_EQ(ZQ_command(keep("ZQ_Wid %o -win %o"), label, &win), ZQ_OK);
        label->redraw();
        return label;
    }

    // A command from outside, with handle checks; answers the result code and the result text.
    std::pair<ZQ_result, std::string> checked(const std::string& command) {
        char result[512];
        int capacity = sizeof result;
        ZQ_ArgumentList none;
        testing::internal::CaptureStdout();
        const ZQ_result code =
            ZQ_execute(ZQ_RESULT_TEXT | ZQ_CHECK_HANDLES, keep(command), result, &capacity, none);
        testing::internal::GetCapturedStdout();
        return {code, code == ZQ_OK ? std::string(result) : std::string()};
    }

    PictureWin win{400, 200};

private:
    std::deque<std::string> texts_;
};

TEST_F(Labels, OptionsStoreAndQueriesReport) {
    ZQ_Wid_Text* label = nullptr;
    ASSERT_EQ(ZQ_command(keep("ZQ_Wid_Text -w 100 -h 20"), &label), ZQ_OK);
    const std::string self = "ZQ_Wid_Text " + handleText(label);
    EXPECT_EQ(checked(self + " -text -color -size -horz -bold").second, "test string 16777215 0 0 0");
    EXPECT_EQ(label->font_name, nullptr);

    const struct {
        std::string options, answer;
    } cases[] = {
        {"-text Filter -text", "Filter"},
        {"-color 0x00A57BBD -color", "10845117"},
        {"-font DejaVu_Sans -font", "DejaVu_Sans"},
        {"-size 14 -size", "14"},
        {"-size 14.9 -size", "14"},
        {"-horz -1 -horz", "-1"},
        {"-horz 7 -horz", "7"},
        {"-bold 2 -bold", "1"},
        {"-bold 1 -bold", "1"},
        {"-bold 0 -bold", "0"},
        {"-l 3 -w 40 -l -w", "3 40"},  // the widget's own options apply
    };
    for (const auto& c : cases) EXPECT_EQ(checked(self + " " + c.options).second, c.answer) << c.options;
    EXPECT_EQ(label->back_color, 0u);
    // A label is no picture widget; a console may give texts only as text words.
    for (const char* refused : {" -res alt", " -text 0x1234", " -font 12"})
        EXPECT_NE(checked(self + refused).first, ZQ_OK) << refused;
    EXPECT_EQ(checked(self + " -text -font").second, "Filter DejaVu_Sans");
    delete label;
}

TEST_F(Labels, KeepsItsOwnCopiesOfTexts) {
    char text[] = "Cutoff", font[] = "DejaVu Sans";
    ZQ_Wid_Text* label = nullptr;
    ASSERT_EQ(ZQ_command(keep("ZQ_Wid_Text -l 10 -t 35 -h 20 -w 180 -text %s -font %s -size 12"), &label,
                         text, font),
              ZQ_OK);
    std::strcpy(text, "XXXXXX");
    std::strcpy(font, "Nothing at");
    EXPECT_STREQ(label->text.get(), "Cutoff");
    EXPECT_STREQ(label->font_name.get(), "DejaVu Sans");
    delete label;
}

TEST_F(Labels, RendersOnlyWhenDrawnOrUpdatedWhileAttached) {
    ZQ_Wid_Text* label = nullptr;
    ASSERT_EQ(
        ZQ_command(keep("ZQ_Wid_Text -w 120 -h 24 -text Gain -size 16 -font %s"), &label, "DejaVu Sans"),
        ZQ_OK);
    label->update();  // detached: nothing to do
    EXPECT_EQ(label->picture.pixels, nullptr);
    ASSERT_EQ(ZQ_command(keep("ZQ_Wid %o -win %o"), label, &win), ZQ_OK);
    EXPECT_EQ(label->picture.pixels, nullptr);  // attaching renders nothing either

    win.repaint({0, 0, 400, 200});  // the first paint renders
    const Ink first = inkOf(label->picture);
    EXPECT_FALSE(first.none());
    const auto [x, y] = first.densest;
    EXPECT_GT(win.at(x, y).r, 128);  // and the window shows it

    // Options only store; the next paint renders what changed, and a new size makes a new picture.
    ASSERT_EQ(ZQ_command(keep("ZQ_Wid_Text %o -color 0x0000FF -w 60 -text %s"), label, "Gainless"), ZQ_OK);
    EXPECT_EQ(label->picture.width, 120);
    EXPECT_EQ(inkOf(label->picture).left, first.left);
    win.repaint({0, 0, 400, 200});
    EXPECT_EQ(label->picture.width, 60);
    const Ink clipped = inkOf(label->picture);
    EXPECT_EQ(clipped.left, 0);  // wider than the widget: centred, cut at both sides
    EXPECT_EQ(clipped.right, 59);
    const ZQ_Pix_A32 red = label->picture.row(clipped.densest.second)[clipped.densest.first];
    EXPECT_EQ(red.word() & 0xFFFFFF, 0xFF0000u);
    delete label;
}

TEST_F(Labels, PlacesTheLineByAlignmentAndCentresItVertically) {
    const struct {
        const char* horz;
        int height;
    } cases[] = {{"-1", 20}, {"0", 20}, {"7", 20}, {"-5", 31}, {"0", 60}, {"1", 17}};
    for (const auto& c : cases) {
        auto* label = shown(std::string("-text HHH -font %s -size 14 -horz ") + c.horz, 180, c.height);
        const Ink ink = inkOf(label->picture);
        ASSERT_FALSE(ink.none()) << c.horz;
        const int leftGap = ink.left, rightGap = 179 - ink.right;
        const int horz = std::atoi(c.horz);
        const int gap = horz < 0 ? leftGap : horz > 0 ? rightGap : std::abs(leftGap - rightGap);
        EXPECT_LE(gap, 2) << c.horz;
        // The cell is centred; a capital sits within a pixel of the middle.
        EXPECT_LE(std::abs((ink.top + ink.bottom + 1) - c.height), 2) << c.height;
        delete label;
    }
}

TEST_F(Labels, CharacterHeightIsTheSizeInPixels) {
    // DejaVu Sans: cap height 0.729 of the size; a missing face renders with fontconfig's closest match.
    for (const char* font : {"DejaVu Sans", "Tahoma"})
        for (int size : {12, 24, 48}) {
            auto* label = shown("-text H -font %s -size " + std::to_string(size), 100, 80, font);
            const Ink ink = inkOf(label->picture);
            EXPECT_NEAR(ink.height(), 0.729 * size, 1.0) << font << " " << size;
            delete label;
        }
}

TEST_F(Labels, BoldInkIsHeavier) {
    for (int size : {12, 20, 36}) {
        const std::string common = "-text Cutoff -font %s -size " + std::to_string(size);
        auto* regular = shown(common, 200, 60);
        auto* bold = shown(common + " -bold 1", 200, 60);
        const Ink light = inkOf(regular->picture), heavy = inkOf(bold->picture);
        EXPECT_GT(heavy.alpha, light.alpha * 5 / 4) << size;
        EXPECT_GT(heavy.width(), light.width()) << size;
        delete regular;
        delete bold;
    }
}

TEST_F(Labels, CoverageIsAlphaOverTheExactColour) {
    const struct {
        const char* color;
        ZQ_Pix_A32 expected;  // blue, green, red
    } cases[] = {
        {"0x00A57BBD", {0xA5, 0x7B, 0xBD, 0}},
        {"0xFFFFFF", {0xFF, 0xFF, 0xFF, 0}},
        {"0", {0, 0, 0, 0}},  // black text stays visible
    };
    for (const auto& c : cases) {
        auto* label =
            shown(std::string("-text Filter -horz -1 -size 30 -font %s -color ") + c.color, 180, 40);
        int opaque = 0, edge = 0;
        for (int y = 0; y < label->picture.height; ++y)
            for (int x = 0; x < label->picture.width; ++x) {
                const ZQ_Pix_A32 p = label->picture.row(y)[x];
                if (p.a == 0) {
                    EXPECT_EQ(p.word(), 0u);
                    continue;
                }
                (p.a == 255 ? opaque : edge)++;
                EXPECT_EQ((ZQ_Pix_A32{p.b, p.g, p.r, 0}), c.expected) << c.color << " at " << x << "," << y;
            }
        EXPECT_GT(opaque, 50) << c.color;
        EXPECT_GT(edge, 20) << c.color;
        delete label;
    }
}

TEST_F(Labels, DefaultsAndBadSettingsRenderWithoutHarm) {
    // No font: fontconfig's sans-serif at the stock height, white, centred.
    auto* fresh = shown("", 180, 20);
    const Ink ink = inkOf(fresh->picture);
    ASSERT_FALSE(ink.none());
    EXPECT_LE(std::abs(ink.left - (179 - ink.right)), 2);
    EXPECT_EQ(fresh->picture.row((ink.top + ink.bottom) / 2)[ink.left + 1].word() & 0xFFFFFF, 0xFFFFFFu);
    // -size alone makes no font.
    auto* sizeOnly = shown("-size 40", 180, 20);
    EXPECT_EQ(inkOf(sizeOnly->picture).height(), ink.height());
    delete fresh;
    delete sizeOnly;

    const std::string wide(20000, 'W');
    const char* block = "\xE2\x96\x88";  // a full block, ink wherever a huge glyph is cut
    const struct {
        std::string options;
        const char *first, *second;
        bool ink;
    } cases[] = {
        {"-text %s", "", "", false},
        {"-font %s -size 100000 -text %s", "DejaVu Sans", block, true},
        {"-font %s -size -2147483648 -text %s", "DejaVu Sans", block, true},
        {"-font %s -size -14 -text %s", "DejaVu Sans", block, true},
        {"-font %s -size 12", "", "", true},  // an empty face name
        {"-font No_such_face_anywhere -size 12 -bold 1", "", "", true},
        {"-text %s -size 12 -font %s -horz 2147483647", wide.c_str(), "DejaVu Sans", true},
        {"-text %s -size 12 -font %s -horz -2147483648", wide.c_str(), "DejaVu Sans", true},
    };
    for (const auto& c : cases) {
        ZQ_Wid_Text* label = nullptr;
        ASSERT_EQ(ZQ_command(keep("ZQ_Wid_Text -w 180 -h 20 " + c.options), &label, c.first, c.second),
                  ZQ_OK);
        ASSERT_EQ(ZQ_command(keep("ZQ_Wid %o -win %o"), label, &win), ZQ_OK);
        win.repaint({0, 0, 400, 200});
        EXPECT_EQ(inkOf(label->picture).none(), !c.ink) << c.options;
        delete label;
    }
}

}  // namespace
