#include "spcpp/PictureMode.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ZQ/Core/LiveObjects.h"
#include "ZQ/Pic/Pic.h"
#include "ZQ/Win/Win.h"
#include "ZQ_cfuncs/OutputFile.h"
#include "host/InterruptCleanup.h"
#include "spcpp/Console.h"
#include "spcpp/OutputTarget.h"
#include "tools/zqpic/Png.h"

namespace {

// A side of the picture: large enough for any editor, small enough that the window, its picture and
// the encoded file stay well inside memory.
constexpr long kMaxSide = 4096;

struct Request {
    const char* output = nullptr;
    int32_t width = 0, height = 0;
    std::vector<const char*> scripts;
};

int fail(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "spcpp: %s\n", message.c_str());
    return 1;
}

// A side given in decimal digits alone, 1 ... kMaxSide; 0 for anything else.
int32_t sideOf(const char* text) {
    long value = 0;
    if (!*text) return 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        value = value * 10 + (*p - '0');
        if (value > kMaxSide) return 0;
    }
    return static_cast<int32_t>(value);
}

// Reads the options in front of the scripts; an empty text, or what is wrong.
std::string parse(int argc, char** argv, Request& request) {
    int i = 0;
    for (; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--png") {
            if (request.output) return "--png is given twice";
            if (i + 1 >= argc || !*argv[i + 1]) return "--png needs the name of the PNG file to write";
            request.output = argv[++i];
        } else if (word == "--size") {
            if (request.width) return "--size is given twice";
            if (i + 2 >= argc) return "--size needs a width and a height";
            request.width = sideOf(argv[i + 1]);
            request.height = sideOf(argv[i + 2]);
            if (!request.width || !request.height)
                return "--size " + std::string(argv[i + 1]) + " " + argv[i + 2] +
                       ": width and height are whole numbers from 1 to " + std::to_string(kMaxSide);
            i += 2;
        } else {
            break;
        }
    }
    if (!request.output || !request.width)
        return "the picture mode needs --png OUT.png and --size WIDTH HEIGHT";
    for (; i < argc; ++i) request.scripts.push_back(argv[i]);
    for (const char* script : request.scripts)
        if (std::strcmp(script, "-") != 0 && !std::ifstream(script))
            return "cannot open the script '" + std::string(script) + "'";
    return {};
}

int runScripts(const Request& request) {
    if (request.scripts.empty()) return ZQ_run_console(std::cin);
    int status = 0;
    for (const char* script : request.scripts) {
        if (std::strcmp(script, "-") == 0) {
            status |= ZQ_run_console(std::cin);
            continue;
        }
        std::ifstream file(script, std::ios::binary);
        status |= file ? ZQ_run_console(file) : 1;
    }
    return status;
}

// The window's whole area as a PNG file's bytes; an empty text, or what went wrong.
std::string compose(ZQ_Win& window, std::vector<unsigned char>& png) {
    ZQ_Pic<ZQ_Pix_A32> shot;
    shot.create(window.width, window.height);
    if (!shot.pixels) return "no memory for a picture of the window";
    if (!window.paint(ZQ_Rect{0, 0, window.width, window.height}, shot))
        return "the window could not be painted";
    zqpic::Image image;
    image.width = static_cast<uint32_t>(shot.width);
    image.height = static_cast<uint32_t>(shot.height);
    image.pixels.assign(shot.pixels, shot.pixels + std::size_t(shot.width) * std::size_t(shot.height));
    std::string error;
    if (!zqpic::writePng(image, png, error)) return error;
    return {};
}

}  // namespace

bool ZQ_wants_picture_mode(const char* firstArgument) {
    return std::strcmp(firstArgument, "--png") == 0 || std::strcmp(firstArgument, "--size") == 0;
}

int ZQ_run_picture_mode(int argc, char** argv) {
    Request request;
    if (const std::string wrong = parse(argc, argv, request); !wrong.empty()) return fail(wrong);

    // Opened before the scripts run, so that a path that cannot be written costs no work; nothing
    // reaches it before the end. "-" is standard output.
    const char* target = std::strcmp(request.output, "-") == 0 ? "/dev/stdout" : request.output;
    const bool toStandardOutput = isStandardOutput(target);
    ZQ_OutputFile output;
    if (const int error = output.open(target))
        return fail("cannot write '" + std::string(request.output) + "': " + describeWriteError(error));
    // An interrupted run leaves no hidden file beside OUT; the picture takes standard output to itself.
    if (!output.temporaryPath().empty()) qorv::host::removeIfInterrupted(output.temporaryPath().c_str());
    if (toStandardOutput) {
        std::fflush(stdout);
        dup2(STDERR_FILENO, STDOUT_FILENO);
    }

    auto window = std::make_unique<ZQ_Win>(request.width, request.height);
    ZQ_console_name("window", window.get());
    const int status = runScripts(request);
    std::vector<unsigned char> png;
    const std::string composed = status == 0 ? compose(*window, png) : std::string();
    // The widgets leave the window before it goes.
    ZQ_live_delete_all();
    window.reset();

    const std::string name = request.output;
    int error = 0;
    if (status == 0 && composed.empty()) {
        error = output.write(png.data(), png.size());
        if (!error) error = output.commit();
    }
    output.discard();
    qorv::host::keepIfInterrupted();
    if (status != 0) return fail("a command failed, so '" + name + "' was not written");
    if (!composed.empty()) return fail("'" + name + "' was not written: " + composed);
    if (error) return fail("cannot write '" + name + "': " + describeWriteError(error));
    return 0;
}
