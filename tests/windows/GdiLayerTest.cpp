// The pictures and text labels on GDI: DIB sections in the base picture's layout that GDI draws into,
// re-made without keeping the bitmap a device context held, and labels rendered with GDI's fonts into
// the picture that is shown, in their colour with the coverage as alpha, leaving nothing behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>

#include "ZQ/Core/Interpreter.h"
#include "ZQ/Pic/Pic.h"
#include "ZQ/Wid/Text/Text.h"
#include "tests/support/Ink.h"
#include "tests/win/WinFixture.h"
#include "tests/windows/GuiCounts.h"

namespace {

using wintest::PictureWin;

TEST(DibSection, IsTopDownWithTheBaseLayoutAndTheStatedHeader) {
    ZQ_Pic<ZQ_Pix_A32> picture;
    picture.create(3, 2);
    ASSERT_NE(picture.bitmap, nullptr);
    ASSERT_NE(picture.pixels, nullptr);
    EXPECT_EQ(picture.width, 3);
    EXPECT_EQ(picture.height, 2);
    EXPECT_EQ(picture.dc, nullptr);  // the owner makes its own
    const ZQ_Bitmap_Info& info = picture.bitmap_info;
    EXPECT_EQ(info.size, 40u);
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, -2);
    EXPECT_EQ(info.planes, 1);
    EXPECT_EQ(info.bit_count, 32);
    EXPECT_EQ(info.compression, 0u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(picture.pixels[i].word(), 0u) << i;

    // What GDI writes lands where the base picture reads it, colour 0x00BBGGRR as the word 0x00RRGGBB.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, picture.bitmap);
    SetPixel(dc, 2, 0, RGB(0x11, 0x22, 0x33));
    SetPixel(dc, 0, 1, RGB(0xA0, 0xB0, 0xC0));
    GdiFlush();
    EXPECT_EQ(picture.row(0)[2].word(), 0x00112233u);
    EXPECT_EQ(picture.row(1)[0].word(), 0x00A0B0C0u);
    SelectObject(dc, previous);
    DeleteDC(dc);
}

TEST(DibSection, RemadeWhileADeviceContextHoldsItKeepsNoOldBitmap) {
    ZQ_Pic<ZQ_Pix_A32> picture;
    picture.create(4, 4);
    picture.dc = CreateCompatibleDC(nullptr);
    SelectObject(picture.dc, picture.bitmap);
    const long before = wintest::gdiObjects();
    ASSERT_GT(before, 0);
    for (int i = 0; i < 50; ++i) {
        picture.create(8 + i, 8);
        ASSERT_EQ(picture.width, 8 + i);
        // The context draws into the new picture, and the old bitmap is gone.
        EXPECT_EQ(GetCurrentObject(picture.dc, OBJ_BITMAP), picture.bitmap) << i;
    }
    EXPECT_EQ(wintest::gdiObjects(), before);
    // No section for an empty size: the picture is left without pixels and draws nothing.
    picture.create(0, 5);
    EXPECT_EQ(picture.pixels, nullptr);
    EXPECT_EQ(picture.width, 0);
    EXPECT_EQ(picture.height, 0);
    ZQ_Pic<ZQ_Pix_A32> target;
    target.create(2, 2);
    picture.blend(target, 0, 0, {0, 0, 2, 2});
    EXPECT_EQ(target.pixels[0].word(), 0u);
}

using zq_test::Ink;
using zq_test::inkOf;

class GdiLabels : public testing::Test {
protected:
    char* keep(const std::string& text) { return texts_.emplace_back(text).data(); }

    ZQ_Wid_Text* shown(const std::string& options, int width, int height) {
        ZQ_Wid_Text* label = nullptr;
        const std::string command = "ZQ_Wid_Text -l 0 -t 0 -w " + std::to_string(width) + " -h " +
                                    std::to_string(height) + " " + options;
        EXPECT_EQ(ZQ_command(keep(command), &label), ZQ_OK) << command;
        EXPECT_EQ(ZQ_command(keep("ZQ_Wid %o -win %o"), label, &win), ZQ_OK);
        label->redraw();
        return label;
    }

    PictureWin win{400, 200};

private:
    std::deque<std::string> texts_;
};

TEST_F(GdiLabels, TheLabelFilterIsDrawnInItsColourLeftAlignedInTheDefaultFont) {
    auto* label = shown("-color 0x00A57BBD -horz -1 -text Filter", 80, 16);
    const Ink ink = inkOf(label->picture);
    ASSERT_FALSE(ink.none());
    EXPECT_LE(ink.left, 2);
    // Opaque where the glyphs cover their pixels, in red 0xBD, green 0x7B, blue 0xA5.
    EXPECT_EQ(ink.densestPixel.word(), 0xFFBD7BA5u);
    for (int i = 0; i < label->picture.width * label->picture.height; ++i) {
        const ZQ_Pix_A32 p = label->picture.pixels[i];
        if (p.a) {
            EXPECT_EQ(p.word() & 0xFFFFFF, 0xBD7BA5u) << i;
        }
    }
    delete label;
}

TEST_F(GdiLabels, PlacesTheLineByAlignmentCentresItAndHonoursTheHeightAndWeight) {
    const struct { int horz, height; } cases[] = {{-1, 20}, {0, 20}, {7, 20}, {-5, 31}, {0, 60}, {1, 17}};
    for (const auto& c : cases) {
        auto* label = shown("-text HHH -font Tahoma -size 14 -horz " + std::to_string(c.horz), 180, c.height);
        const Ink ink = inkOf(label->picture);
        ASSERT_FALSE(ink.none()) << c.horz;
        const int leftGap = ink.left, rightGap = 179 - ink.right;
        const int gap = c.horz < 0 ? leftGap : c.horz > 0 ? rightGap : std::abs(leftGap - rightGap);
        EXPECT_LE(gap, 2) << c.horz;
        EXPECT_LE(std::abs((ink.top + ink.bottom + 1) - c.height), 2) << c.height;
        delete label;
    }
    // Tahoma's capitals stand about 0.73 of the character height; the bold line is wider.
    for (int size : {12, 24, 48}) {
        auto* regular = shown("-text H -font Tahoma -size " + std::to_string(size), 100, 80);
        auto* bold = shown("-text H -font Tahoma -bold 1 -size " + std::to_string(size), 100, 80);
        const Ink r = inkOf(regular->picture), b = inkOf(bold->picture);
        EXPECT_NEAR(r.bottom - r.top + 1, 0.73 * size, 1.5) << size;
        EXPECT_GT(b.right - b.left, r.right - r.left) << size;
        delete regular;
        delete bold;
    }
}

TEST_F(GdiLabels, ANewWidthDrawsIntoTheNewPicture) {
    auto* label = shown("-text Gain -font Tahoma -size 16", 120, 24);
    ASSERT_FALSE(inkOf(label->picture).none());
    ASSERT_EQ(ZQ_command(keep("ZQ_Wid_Text %o -w 60 -text %s"), label, "WWWWWWWWWWWW"), ZQ_OK);
    win.repaint({0, 0, 400, 200});
    EXPECT_EQ(label->picture.width, 60);
    const Ink clipped = inkOf(label->picture);
    ASSERT_FALSE(clipped.none());
    // Wider than the widget: centred and cut at both sides.
    EXPECT_EQ(clipped.left, 0);
    EXPECT_EQ(clipped.right, 59);
    delete label;
}

TEST_F(GdiLabels, LabelsMadeRenderedAndDeletedKeepNoGdiObject) {
    delete shown("-text warm -font Tahoma -size 12", 64, 18);  // the face is loaded once
    const long before = wintest::gdiObjects();
    ASSERT_GT(before, 0);
    for (int i = 0; i < 50; ++i) {
        auto* label = shown("-text Cutoff -font Tahoma -size 12 -bold 1", 96, 18);
        // A new font and a new size over a label already rendered.
        ASSERT_EQ(ZQ_command(keep("ZQ_Wid_Text %o -size 14 -w 90"), label), ZQ_OK);
        label->redraw();
        delete label;
    }
    EXPECT_EQ(wintest::gdiObjects(), before);
}

}  // namespace
