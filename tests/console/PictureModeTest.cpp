// The console's picture mode as users run it: spcpp --png OUT --size W H SCRIPT... as a real process,
// its PNG decoded and compared pixel by pixel with what the product and the window compose here, and
// every way of asking it wrongly, each refused with one line and no file written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ZQ/Core/LiveObjects.h"
#include "ZQ/Pic/Pic.h"
#include "ZQ/Win/Win.h"
#include "qorv/app/HeadlessProduct.h"
#include "spcpp/Console.h"
#include "tests/cfuncs/TestSupport.h"
#include "tests/support/Program.h"
#include "tools/zqpic/Png.h"

namespace {

namespace fs = std::filesystem;
using zq_test::ProgramRun;

ProgramRun spcpp(const std::vector<std::string>& arguments) {
    return zq_test::runProgram(SPCPP_PROGRAM, arguments);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

bool decode(const fs::path& file, zqpic::Image& image) {
    const std::string bytes = zq_test::slurp(file);
    std::string error;
    return zqpic::readPng(std::vector<unsigned char>(bytes.begin(), bytes.end()), image, error);
}

// Expects `image` to hold exactly the pixels of `picture`, naming the first that differs.
void expectSamePixels(const zqpic::Image& image, const ZQ_Pic_Base<ZQ_Pix_A32>& picture) {
    ASSERT_EQ(image.width, uint32_t(picture.width));
    ASSERT_EQ(image.height, uint32_t(picture.height));
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x)
            ASSERT_EQ(image.pixels[std::size_t(y) * image.width + x].word(), picture.row(y)[x].word())
                << "at (" << x << ", " << y << ")";
}

// What a script shows when this process runs it against a window of its own, as the picture mode does.
void composeHere(const fs::path& script, int32_t width, int32_t height, ZQ_Pic<ZQ_Pix_A32>& picture) {
    ZQ_Win window(width, height);
    ZQ_console_name("window", &window);
    std::ifstream in(script);
    testing::internal::CaptureStdout();
    const int status = ZQ_run_console(in);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << script;
    picture.create(width, height);
    EXPECT_TRUE(window.paint({0, 0, width, height}, picture));
    ZQ_live_delete_all();
}

class PictureMode : public testing::Test {
protected:
    fs::path file(const std::string& name) const { return scratch.path() / name; }

    fs::path script(const std::string& name, const std::string& text) const {
        const fs::path path = file(name);
        std::ofstream(path) << text;
        return path;
    }

    ScratchFolder scratch;
};

TEST_F(PictureMode, DrawsTheProductsEditorAsTheProductPaintsIt) {
    const fs::path out = file("editor.png");
    const ProgramRun run = spcpp({"--png", out, "--size", "200", "236", EDITOR_SCRIPT});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    zqpic::Image image;
    ASSERT_TRUE(decode(out, image));

    qorv::HeadlessProduct product;
    ZQ_Pic<ZQ_Pix_A32> editor;
    ASSERT_TRUE(product.paintEditor(editor));
    expectSamePixels(image, editor);
}

// A meter at 0.55 alone in one cell, over the cleared back buffer, so each of its pixels is the
// meter's colour blended once onto transparent black.
TEST_F(PictureMode, ComposesAMeterPixelByPixel) {
    const fs::path meter = script("meter.spc",
                                  "line = ZQ_Wid_Pal_Line\n"
                                  "ZQ_Wid_Pal -w 64 -h 17 -res i91x17 -ln $line -ch r -cg 0 -mn 0 -mx 29 "
                                  "-rl 2 -bg 0xFF202020 -fg 0xFF00FF00 -win $window -level 0.55\n");
    const fs::path out = file("meter.png");
    const ProgramRun run = spcpp({"--png", out, "--size", "64", "17", meter});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    zqpic::Image image;
    ASSERT_TRUE(decode(out, image));
    ASSERT_EQ(image.width, 64u);
    ASSERT_EQ(image.height, 17u);

    // Segment k of meter 0 covers x = 1 + 3k ... 2 + 3k, y = 1 ... 7; segments 0 ... 15 lit, 16 half.
    const auto expected = [](int x, int y) -> uint32_t {
        const int segment = (x - 1) / 3;
        if (x < 1 || (x - 1) % 3 == 2 || segment > 29 || y < 1 || y > 15 || y == 8) return 0;
        if (y > 8) return 0xFE000000u | uint32_t((segment * 255) >> 8) << 16;  // meter 1 as the map shows it
        if (segment < 16) return 0xFE00FE00u;                                  // fg
        if (segment == 16) return 0xFE0F8E0Fu;                                 // 0xFF108F10
        return 0xFE1F1F1Fu;                                                    // bg
    };
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(image.pixels[std::size_t(y) * 64 + x].word(), expected(x, y))
                << "at (" << x << ", " << y << ")";
}

TEST_F(PictureMode, TwoMetersAsTheWindowComposesThem) {
    const fs::path out = file("meters.png");
    const ProgramRun run = spcpp({"--png", out, "--size", "131", "57", METERS_SCRIPT});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    zqpic::Image image;
    ASSERT_TRUE(decode(out, image));
    ZQ_Pic<ZQ_Pix_A32> here;
    composeHere(METERS_SCRIPT, 131, 57, here);
    expectSamePixels(image, here);
}

TEST_F(PictureMode, ScriptsFromSeveralFilesShareTheWindowAndTheirNames) {
    const fs::path first = script("first.spc", "bg = ZQ_Wid_Pic -w 20 -h 20 -res gmm\n");
    const fs::path second = script("second.spc", "ZQ_Wid $bg -win $window\n");
    const fs::path out = file("two.png");
    const ProgramRun run = spcpp({"--size", "20", "20", "--png", out, first, second});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    zqpic::Image image;
    ASSERT_TRUE(decode(out, image));
    EXPECT_EQ(image.pixels[0].a, 254) << "the opaque texture, blended once";
}

// Every wrong request: exit status 1, one line that says why, and the earlier file left as it was.
TEST_F(PictureMode, RefusesWrongRequestsWithOneLineAndWritesNothing) {
    const std::string good = script("good.spc", "ZQ_Wid_Pic -w 8 -h 8 -res gmm -win $window\n");
    const std::string failing = script("failing.spc",
                                       "ZQ_Wid_Pic -w 8 -h 8 -res gmm -win $window\n"
                                       "ZQ_Wid $window -l 5\n");  // the window is no command object
    const std::string unknown = script("unknown.spc", "ZQ_Nothing -x\n");
    const std::string out = file("out.png");
    const std::string folder = scratch.path();
    const std::string missing = file("nowhere") / "out.png";
    const struct {
        std::vector<std::string> arguments;
        std::string line;  // the one line on standard error
    } cases[] = {
        {{"--png", out}, "spcpp: the picture mode needs --png OUT.png and --size WIDTH HEIGHT"},
        {{"--size", "8", "8", good}, "spcpp: the picture mode needs --png OUT.png and --size WIDTH HEIGHT"},
        {{"--png"}, "spcpp: --png needs the name of the PNG file to write"},
        {{"--png", out, "--png", out, "--size", "8", "8"}, "spcpp: --png is given twice"},
        {{"--png", out, "--size", "8"}, "spcpp: --size needs a width and a height"},
        {{"--png", out, "--size", "8", "8", "--size", "8", "8"}, "spcpp: --size is given twice"},
        {{"--png", out, "--size", "0", "8", good},
         "spcpp: --size 0 8: width and height are whole numbers from 1 to 4096"},
        {{"--png", out, "--size", "8", "-5", good},
         "spcpp: --size 8 -5: width and height are whole numbers from 1 to 4096"},
        {{"--png", out, "--size", "12x", "8", good},
         "spcpp: --size 12x 8: width and height are whole numbers from 1 to 4096"},
        {{"--png", out, "--size", "4097", "8", good},
         "spcpp: --size 4097 8: width and height are whole numbers from 1 to 4096"},
        {{"--png", out, "--size", "18446744073709551624", "8", good},
         "spcpp: --size 18446744073709551624 8: width and height are whole numbers from 1 to 4096"},
        {{"--png", out, "--size", "8", "8", "nosuch.spc"}, "spcpp: cannot open the script 'nosuch.spc'"},
        {{"--png", missing, "--size", "8", "8", good},
         "spcpp: cannot write '" + missing + "': No such file or directory"},
        {{"--png", folder, "--size", "8", "8", good}, "spcpp: cannot write '" + folder + "': it is a folder"},
        {{"--png", out, "--size", "8", "8", failing},
         "spcpp: a command failed, so '" + out + "' was not written"},
        {{"--png", out, "--size", "8", "8", good, unknown},
         "spcpp: a command failed, so '" + out + "' was not written"},
    };
    for (const auto& c : cases) {
        std::ofstream(out) << "earlier";
        const ProgramRun run = spcpp(c.arguments);
        std::string command;
        for (const std::string& a : c.arguments) command += " " + a;
        EXPECT_EQ(run.exitCode, 1) << command;
        // The scripts' own messages are their answers, on standard output; the mode's failure is one
        // line on standard error, as the stream mode's are.
        EXPECT_EQ(lines(run.errors), std::vector<std::string>{c.line}) << command;
        EXPECT_EQ(run.out.find(c.line), std::string::npos) << command;
        EXPECT_EQ(zq_test::slurp(out), "earlier") << command;
        EXPECT_FALSE(fs::exists(missing)) << command;
        int files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(scratch.path())) ++files;
        EXPECT_EQ(files, 4) << command << ": nothing left beside the scripts and the earlier file";
    }
    // The same request, set right, replaces the earlier file.
    EXPECT_EQ(spcpp({"--png", out, "--size", "8", "8", good}).exitCode, 0);
    zqpic::Image image;
    EXPECT_TRUE(decode(out, image));
}

}  // namespace
