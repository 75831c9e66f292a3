// The level meter on the product's map I91X17 (two horizontal meters of 30 segments, red numbering
// the segments, blue the meter): the colours of its segments at given levels, which segments a level
// change paints again, two meters of one map, a line deleted under its meter, and the values a
// console may not give or that would take the arithmetic out of its range.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "ZQ/Core/Interpreter.h"
#include "ZQ/Wid/Pal.h"
#include "tests/cfuncs/TestSupport.h"
#include "tests/win/WinFixture.h"

namespace {

using namespace wintest;

constexpr uint32_t kBg = 0xFF202020, kFg = 0xFF00FF00, kRg = 0xFFFF0000;
constexpr uint32_t kHalf = 0xFF108F10;      // bg and fg mixed half and half, truncated
constexpr uint32_t kSentinel = 0x12345678;  // written over the picture to see what is painted again
constexpr int kSegments = 30;

std::string handleText(const void* object) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%" PRIXPTR, reinterpret_cast<std::uintptr_t>(object));
    return text;
}

class Meter : public testing::Test {
protected:
    void TearDown() override {
        for (ZQ_Wid_Pal* m : meters_) delete m;
    }

    char* keep(const std::string& text) { return texts_.emplace_back(text).data(); }

    // A meter on I91X17 with `line`, keyed to `meterNumber`, segments 0 ... 29 in red, threshold `rl`.
    ZQ_Wid_Pal* makeMeter(ZQ_Wid_Pal_Line& line, int meterNumber = 0, float rl = 0.8f) {
        ZQ_Wid_Pal* made = nullptr;
        EXPECT_EQ(
            ZQ_command(keep("ZQ_Wid_Pal -w 91 -h 17 -res i91x17 -ln %o -ch r -cg %i -mn 0 -mx 29 -bg %i "
                            "-fg %i -rg %i -rl %f"),
                       &made, &line, meterNumber, int32_t(kBg), int32_t(kFg), int32_t(kRg), double(rl)),
            ZQ_OK);
        if (made) meters_.push_back(made);
        return made;
    }

    void setLevel(ZQ_Wid_Pal* meter, float v) {
        ZQ_command(keep("ZQ_Wid_Pal %o -level %f"), meter, double(v));
    }

    // One letter per segment of meter `meterNumber` as `meter` shows it: b, f, r for the unlit and the
    // two lit colours, h for the half mixture, '.' for the sentinel, m for the map's own pixel, '?'
    // for anything else or for pixels of one segment that disagree.
    static std::string shown(const ZQ_Wid_Pal* meter, int meterNumber) {
        std::string letters(kSegments, ' ');
        const ZQ_Pic_Base<ZQ_Pix_A32>& map = meter->map;
        for (int32_t y = 0; y < map.height; ++y)
            for (int32_t x = 0; x < map.width; ++x) {
                const ZQ_Pix_A32 p = map.row(y)[x];
                if (p.a != 255 || p.b != meterNumber || p.r >= kSegments) continue;
                const uint32_t w = meter->picture.row(y)[x].word();
                const char letter = w == kBg         ? 'b'
                                    : w == kFg       ? 'f'
                                    : w == kRg       ? 'r'
                                    : w == kHalf     ? 'h'
                                    : w == kSentinel ? '.'
                                    : w == p.word()  ? 'm'
                                                     : '?';
                char& seen = letters[p.r];
                seen = seen == ' ' || seen == letter ? letter : '?';
            }
        return letters;
    }

    static void fillWithSentinel(ZQ_Wid_Pal* meter) {
        ZQ_Pic_Base<ZQ_Pix_A32>& shown = meter->picture;
        for (int32_t i = 0; i < shown.width * shown.height; ++i)
            shown.pixels[i] = ZQ_Pix_A32::fromWord(kSentinel);
    }

    // A command from outside, with handle checks: its result code and what it printed.
    std::pair<ZQ_result, std::string> checked(const std::string& command) {
        char result[256];
        int capacity = sizeof result;
        ZQ_ArgumentList none;
        testing::internal::CaptureStdout();
        const ZQ_result code =
            ZQ_execute(ZQ_RESULT_TEXT | ZQ_CHECK_HANDLES, keep(command), result, &capacity, none);
        const std::string printed = testing::internal::GetCapturedStdout();
        return {code, code == ZQ_OK ? std::string(result) : printed};
    }

private:
    std::deque<std::string> texts_;
    std::vector<ZQ_Wid_Pal*> meters_;
};

TEST_F(Meter, ResShowsTheMapAndLeavesTheSizeAlone) {
    ZQ_Wid_Pal* meter = nullptr;
    ASSERT_EQ(ZQ_command(keep("ZQ_Wid_Pal -l 3 -res i91x17"), &meter), ZQ_OK);
    EXPECT_EQ(meter->width, 0);
    EXPECT_EQ(meter->height, 0);
    ASSERT_EQ(meter->map.width, 91);
    ASSERT_EQ(meter->map.height, 17);
    ASSERT_EQ(meter->picture.width, 91);
    ASSERT_EQ(meter->picture.height, 17);
    EXPECT_NE(meter->picture.pixels, meter->map.pixels);  // a copy to paint into, the map stays
    for (int32_t i = 0; i < 91 * 17; ++i) ASSERT_EQ(meter->picture.pixels[i], meter->map.pixels[i]) << i;
    delete meter;
}

// The worked levels: which segments are lit, in which colour, and the partly lit one.
TEST_F(Meter, SegmentColoursAtALevel) {
    const struct {
        float level, rl;
        const char* segments;  // 0 ... 29
    } cases[] = {
        {0.0f, 0.8f, "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
        {0.5f, 2.0f, "fffffffffffffffbbbbbbbbbbbbbbb"},   // t = 15.0: segment 15 partial at 0
        {0.55f, 2.0f, "ffffffffffffffffhbbbbbbbbbbbbb"},  // t = 16.5: segment 16 half lit
        {1.0f, 0.8f, "ffffffffffffffffffffffffrrrrrr"},   // 23/29 below 0.8, 24/29 above
        {0.8f, 0.8f, "ffffffffffffffffffffffffbbbbbb"},   // t = 24.0: 0 ... 23 lit
        {1.0f, 0.0f, "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrr"},   // a threshold of 0 lights all in rg
    };
    for (const auto& c : cases) {
        ZQ_Wid_Pal_Line line;
        ZQ_Wid_Pal* meter = makeMeter(line, 0, c.rl);
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(shown(meter, 0), std::string(kSegments, 'm')) << "before the first level";
        setLevel(meter, c.level);
        EXPECT_EQ(shown(meter, 0), c.segments) << c.level;
        EXPECT_EQ(shown(meter, 1), std::string(kSegments, 'm')) << "the other meter is not touched";
        EXPECT_EQ(line.level, c.level);
        EXPECT_TRUE(line.prepared);
    }
}

// Only the segments between the old level and the new one are painted, up in the lit colours and
// down in bg, the last one partly.
TEST_F(Meter, RepaintsOnlyBetweenTheOldAndTheNewLevel) {
    const struct {
        float from, to;
        const char* painted;
    } cases[] = {
        {1.0f, 0.0f, "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
        {0.3f, 0.3f, ".........b...................."},  // t = 9.0: the partial segment alone
        {0.0f, 0.5f, "fffffffffffffffb.............."},
        {0.5f, 0.2f, "......bbbbbbbbbb.............."},
        {0.55f, 0.55f, "................h............."},
        {0.0f, 1.0f, "ffffffffffffffffffffffffrrrrrr"},
        {0.5f, 0.55f, "...............fh............."},
    };
    for (const auto& c : cases) {
        ZQ_Wid_Pal_Line line;
        ZQ_Wid_Pal* meter = makeMeter(line, 0, c.to == 1.0f ? 0.8f : 2.0f);
        setLevel(meter, c.from);
        fillWithSentinel(meter);
        setLevel(meter, c.to);
        EXPECT_EQ(shown(meter, 0), c.painted) << c.from << " to " << c.to;
    }
}

TEST_F(Meter, FirstLevelTurnsTheMeterOffAndRepaintsAttachedOnly) {
    PictureWin win(128, 64);
    ZQ_Wid_Pal_Line line;
    ZQ_Wid_Pal* meter = makeMeter(line);
    setLevel(meter, 0.5f);  // detached: painted, nothing repainted
    EXPECT_TRUE(win.repaints.empty());

    ZQ_Wid_Pal_Line fresh;
    ZQ_Wid_Pal* attached = makeMeter(fresh);
    ASSERT_EQ(ZQ_command(keep("ZQ_Wid %o -l 10 -t 20 -win %o"), attached, &win), ZQ_OK);
    setLevel(attached, 0.5f);
    // Once for the meter turned off, once for the level.
    ASSERT_EQ(win.repaints.size(), 2u);
    EXPECT_EQ(win.repaints[0].rect, (ZQ_Rect{10, 20, 101, 37}));
    setLevel(attached, 0.6f);
    EXPECT_EQ(win.repaints.size(), 3u);
    attached->level(0.7f, true);  // quiet
    EXPECT_EQ(win.repaints.size(), 3u);
    // The window shows the picture: segment 0 of meter 0 (x 1 ... 2, y 1 ... 7) lit, opaque green
    // blended onto the cleared back buffer.
    EXPECT_EQ(win.at(10 + 1, 20 + 1), ZQ_Pix_A32::fromWord(0xFE00FE00));
}

TEST_F(Meter, TwoLinesShowTwoMetersOfOneMap) {
    ZQ_Wid_Pal_Line upper, lower;
    ZQ_Wid_Pal* a = makeMeter(upper, 0, 2.0f);
    ZQ_Wid_Pal* b = makeMeter(lower, 1, 2.0f);
    setLevel(a, 0.5f);
    setLevel(b, 0.55f);
    EXPECT_EQ(shown(a, 0), "fffffffffffffffbbbbbbbbbbbbbbb");
    EXPECT_EQ(shown(a, 1), std::string(kSegments, 'm'));
    EXPECT_EQ(shown(b, 1), "ffffffffffffffffhbbbbbbbbbbbbb");
    EXPECT_EQ(shown(b, 0), std::string(kSegments, 'm'));
    // Meter 1's segment 3 covers x 10 ... 11, y 9 ... 15.
    EXPECT_EQ(lower.boxes[3].x0, 10);
    EXPECT_EQ(lower.boxes[3].x1, 11);
    EXPECT_EQ(lower.boxes[3].y0, 9);
    EXPECT_EQ(lower.boxes[3].y1, 15);
    EXPECT_GT(lower.boxes[30].x0, lower.boxes[30].x1) << "no segment 30: its box stays empty";
}

TEST_F(Meter, BoxesStayWhenTheSettingsChangeLater) {
    ZQ_Wid_Pal_Line line;
    ZQ_Wid_Pal* meter = makeMeter(line);
    setLevel(meter, 0.4f);
    ZQ_Wid_Pal_Line::Box before[ZQ_Wid_Pal_Line::kSegments];
    std::copy(std::begin(line.boxes), std::end(line.boxes), before);
    ASSERT_EQ(ZQ_command(keep("ZQ_Wid_Pal %o -ch g -mn 3 -mx 9 -cg 1 -level 0.9"), meter), ZQ_OK);
    EXPECT_EQ(line.ch, 1);
    for (int k = 0; k < ZQ_Wid_Pal_Line::kSegments; ++k) {
        EXPECT_EQ(line.boxes[k].x0, before[k].x0) << k;
        EXPECT_EQ(line.boxes[k].y1, before[k].y1) << k;
    }
}

TEST_F(Meter, OptionsAnswerAndChClearsTheKeysBytes) {
    ZQ_Wid_Pal_Line line;
    ZQ_Wid_Pal* meter = makeMeter(line);
    const std::string self = "ZQ_Wid_Pal " + handleText(meter);
    const struct {
        const char* options;
        const char* answer;
    } cases[] = {
        {"-mn 2.9 -mn -mx -7.9 -mx", "2 -7"},
        {"-rl 3 -rl -rl 0.25 -rl", "3.000000 0.250000"},
        {"-bg 0xFF000001 -bg -fg 16 -fg -rg -1 -rg", "-16777215 16 -1"},
        {"-cg 0xFFAA55CC -ch r -cg -ch", "21964 r"},  // red and alpha cleared
        {"-cg 0xFFAA55CC -ch green -ch -cg", "g 11141324"},
        {"-cg 0x00AA55CC -ch x -ch -cg", "g 11141324"},  // another letter keeps g, and clears again
        {"-ch b -cg 0x01020304 -cg", "16909060"},        // a key given after -ch is kept as given
        {"-ln", nullptr},
        {"-level 0.5", ""},
    };
    for (const auto& c : cases) {
        const auto answer = checked(self + " " + c.options);
        EXPECT_EQ(answer.first, ZQ_OK) << c.options;
        EXPECT_EQ(answer.second, c.answer ? c.answer : handleText(&line)) << c.options;
    }
}

TEST_F(Meter, WithoutALineOptionsDoNothing) {
    ZQ_Wid_Pal* meter = nullptr;
    ASSERT_EQ(ZQ_command(keep("ZQ_Wid_Pal -w 91 -h 17 -res i91x17"), &meter), ZQ_OK);
    const std::string self = "ZQ_Wid_Pal " + handleText(meter);
    const auto answer =
        checked(self + " -mn 1 -mx 5 -rl 0.5 -bg 1 -fg 2 -rg 3 -cg 4 -ch r -level 0.5 -ch -mn -ln");
    EXPECT_EQ(answer.first, ZQ_OK);
    EXPECT_EQ(answer.second, "0x0");
    EXPECT_EQ(shown(meter, 0), std::string(kSegments, 'm'));
    delete meter;
}

// A console that deletes a line under its meter leaves the meter without one.
TEST_F(Meter, ALineDeletedByTheConsoleLeavesTheMeterWithout) {
    const auto made = checked("ZQ_Wid_Pal_Line");
    ASSERT_EQ(made.first, ZQ_OK);
    ZQ_Wid_Pal* meter = nullptr;
    ASSERT_EQ(ZQ_command(keep("ZQ_Wid_Pal -w 91 -h 17 -res i91x17"), &meter), ZQ_OK);
    const std::string self = "ZQ_Wid_Pal " + handleText(meter);
    EXPECT_EQ(checked(self + " -ln " + made.second + " -mx 29 -level 0.5 -ln").second, made.second);
    EXPECT_EQ(checked("ZQ_Wid_Pal_Line " + made.second + " -delete").first, ZQ_OK);
    EXPECT_EQ(checked(self + " -ln -mx").second, "0x0");
    EXPECT_EQ(checked(self + " -level 0.9").first, ZQ_OK);
    delete meter;
}

TEST_F(Meter, AConsoleGetsAClearErrorForABadValue) {
    ZQ_Wid_Pal_Line* line = nullptr;
    ZQ_Wid_Pal* meter = nullptr;
    ASSERT_EQ(ZQ_command(keep("ZQ_Wid_Pal_Line"), &line), ZQ_OK);
    ASSERT_EQ(ZQ_command(keep("ZQ_Wid_Pal"), &meter), ZQ_OK);
    const std::string self = "ZQ_Wid_Pal " + handleText(meter);
    const struct {
        std::string options;
        const char* message;
    } cases[] = {
        {"-ln " + handleText(meter), "is not a ZQ_Wid_Pal_Line"},  // a meter is no line
        {"-ln 5", "param 'ln' takes an object"},
        {"-ln 0x1234", "object '0x1234' not found"},
        {"-res 5", "param 'res' takes a text"},
        {"-nope 1", "param 'nope 1' not found"},
    };
    for (const auto& c : cases) {
        const auto answer = checked(self + " " + c.options);
        EXPECT_NE(answer.first, ZQ_OK) << c.options;
        EXPECT_NE(answer.second.find(c.message), std::string::npos) << c.options << ": " << answer.second;
    }
    EXPECT_EQ(meter->line, nullptr);
    delete meter;
    delete line;
}

TEST_F(Meter, AMissingMapIsReportedAndPaintsNothing) {
    CatchReports reports;
    ZQ_Wid_Pal_Line line;
    ZQ_Wid_Pal* meter = nullptr;
    ASSERT_EQ(ZQ_command(keep("ZQ_Wid_Pal -w 91 -h 17 -res nomap -ln %o -mx 29 -level 0.5"), &meter, &line),
              ZQ_OK);
    EXPECT_EQ(reports.reports().size(), 1u);
    EXPECT_EQ(meter->picture.width, 0);
    EXPECT_TRUE(line.prepared);
    // A ZQVF resource is no map: reported, and the map stays as it was.
    ASSERT_EQ(ZQ_command(keep("ZQ_Wid_Pal %o -res i91x17 -res but"), meter), ZQ_OK);
    EXPECT_EQ(reports.reports().size(), 2u);
    EXPECT_EQ(meter->map.width, 91);
    EXPECT_EQ(meter->picture.width, 91);
    delete meter;
}

// Levels and ranges that the arithmetic must survive: defined colours, a loop that stays short, no
// pixel written outside the picture.
TEST_F(Meter, OddLevelsAndRangesStayDefined) {
    const struct {
        const char* options;
        const char* segments;
        double argument = 0;  // for a %f
    } cases[] = {
        {"-level %f", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", NAN},
        {"-level %f", "ffffffffffffffffffffffffffffff", INFINITY},
        {"-level nan", "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmm"},  // a text is no level: nothing happens
        {"-level 1e30", "ffffffffffffffffffffffffffffff"},
        {"-level 1e30 -level -1e30", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
        {"-level 40", "ffffffffffffffffffffffffffffff"},
        {"-level -0.01", "?bbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},  // a fraction of -0.3, mixed within bytes
        {"-mn -2147483648 -mx 2147483647 -level 0.5", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
        {"-mn 29 -mx 0 -level 0.5", "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmm"},  // no segment in the range
        {"-mn 4 -mx 4 -level 1", "mmmmfmmmmmmmmmmmmmmmmmmmmmmmmm"},     // one segment: below the threshold
    };
    for (const auto& c : cases) {
        ZQ_Wid_Pal_Line line;
        ZQ_Wid_Pal* meter = makeMeter(line, 0, 2.0f);
        ASSERT_EQ(ZQ_command(keep(std::string("ZQ_Wid_Pal %o ") + c.options), meter, c.argument), ZQ_OK);
        EXPECT_EQ(shown(meter, 0), c.segments) << c.options;
    }
    ZQ_Wid_Pal_Line line;
    ZQ_Wid_Pal* meter = makeMeter(line, 0, 2.0f);
    setLevel(meter, -0.01f);
    // About 1.3 bg - 0.3 fg: 41.6, -34.9 and 41.6 truncated, the negative one held at 0.
    const ZQ_Pix_A32 mixed = meter->picture.row(1)[1];
    EXPECT_EQ(mixed.b, 41);
    EXPECT_EQ(mixed.g, 0);
    EXPECT_EQ(mixed.r, 41);
}

// A map made here: `width` x `height` pixels, all of segment 0 of meter 0.
std::vector<uint32_t> oneSegmentMap(uint32_t width, uint32_t height) {
    std::vector<uint32_t> words(3 + std::size_t(width) * height, 0xFF000000u);
    std::memcpy(words.data(), "ZQIF", 4);
    words[1] = width;
    words[2] = height;
    return words;
}

// A line prepared on a tall map and then used by a meter with a shorter one paints only inside that
// one: the box of its segment reaches below the short map's last row.
TEST_F(Meter, ALinePreparedOnAnotherMapStaysInsideThisOne) {
    const std::vector<uint32_t> tallMap = oneSegmentMap(8, 100), shortMap = oneSegmentMap(8, 10);
    ZQ_Wid_Pal_Line line;
    line.fg = kFg;
    ZQ_Wid_Pal tall, shorter;
    tall.map.map(tallMap.data());
    tall.picture.create(8, 100);
    shorter.map.map(shortMap.data());
    shorter.picture.create(8, 10);
    tall.line = &line;
    shorter.line = &line;
    tall.level(0.0f, true);
    EXPECT_EQ(line.boxes[0].y1, 99);
    shorter.level(1.0f, true);
    for (int32_t i = 0; i < 8 * 10; ++i) EXPECT_EQ(shorter.picture.pixels[i].word(), kFg) << i;
}

}  // namespace
