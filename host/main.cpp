// qorv: the stand-alone program. Its window hosts the effect on live audio; offline, it runs the
// effect on a sound file or on its built-in demonstration.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/Arguments.h"
#include "host/Demo.h"
#include "host/Render.h"
#include "host/gtk/StandaloneWindow.h"
#include "host/standalone/LiveMode.h"
#include "qorv/Version.h"
#include "qorv/app/Application.h"
#include "qorv/app/EditorLayout.h"

namespace {

// The live mode gives the same numbers a meaning of its own: 2 there stands for an unknown driver
// or mode.
constexpr int kDone = 0, kFailed = 1, kWrongCommandLine = 2;

// True when `path` is where standard output goes (/dev/stdout, or the file it is redirected to).
bool isStandardOutput(const std::filesystem::path& path) {
    struct stat out {
    }, target{};
    // Device and inode together identify a file whatever path names it, and stat() follows links,
    // so /dev/stdout resolves to the redirected file. The output must exist by now, which is why
    // render() asks after writing it. If either call fails the answer is false and the report goes
    // to standard output.
    return fstat(STDOUT_FILENO, &out) == 0 && stat(path.c_str(), &target) == 0 &&
           out.st_dev == target.st_dev && out.st_ino == target.st_ino;
}

// The report is read only after renderFile() succeeds. An input shorter than its header says is a
// warning and not a failure: with 48000 frames promised and 40000 found, the output stands and the
// exit status is still 0.
int render(const qorv::host::Command& command) {
    qorv::host::RenderReport report;
    std::string error;
    if (!qorv::host::renderFile(command.input, command.output, command.effect, report, error)) {
        std::fprintf(stderr, "qorv: %s\n", error.c_str());
        return kFailed;
    }
    if (report.frames < report.promisedFrames)
        std::fprintf(stderr,
                     "qorv: warning: '%s' holds %lld frames, fewer than the %lld its header announces\n",
                     command.input.c_str(), static_cast<long long>(report.frames),
                     static_cast<long long>(report.promisedFrames));
    // A WAV sent to standard output keeps it to itself; the report goes beside the warnings then.
    std::FILE* to = isStandardOutput(command.output) ? stderr : stdout;
    std::fprintf(to, "Wrote %s: %lld frames at %d Hz, stereo%s.\n", command.output.c_str(),
                 static_cast<long long>(report.frames), report.rate,
                 report.inputChannels > 1 ? ", from the average of the input's channels" : "");
    // The report carries the knob's position in units; the hertz are derived from it over the same
    // knob range that the live mode uses.
    const float cutoff =
        ZQ_Application::cutoffOf(report.knobUnits, qorv::layout::kKnobMin, qorv::layout::kKnobMax);
    std::fprintf(to, "Cutoff: %.1f Hz, the knob at %.1f units%s.\n", cutoff, report.knobUnits,
                 report.on ? "" : " (the effect is switched off)");
    return kDone;
}

int demo(const qorv::host::Command& command) {
    std::string error;
    if (!qorv::host::runDemo(command.folder, command.effect, error)) {
        std::fprintf(stderr, "qorv: %s\n", error.c_str());
        return kFailed;
    }
    return kDone;
}

}  // namespace

int main(int argc, char** argv) {
    // Xlib wants its thread support switched on before any other Xlib call, so this stays ahead of
    // everything else, even for jobs that open no window.
    qorv::host::enableThreadedXlib();
    qorv::host::Command command;
    std::string error;
    // The parser gets the arguments without the program's name, while the window below gets argc
    // and argv whole.
    if (!qorv::host::parseArguments(argc - 1, argv + 1, command, error)) {
        std::fprintf(stderr, "qorv: %s\nTry 'qorv --help' for more.\n", error.c_str());
        return kWrongCommandLine;
    }
    // Each case returns. Without a default label, a compiler that checks switches can point out a
    // job added to the enum and forgotten here.
    switch (command.job) {
        case qorv::host::Command::Job::Window: return qorv::host::runStandaloneWindow(argc, argv);
        case qorv::host::Command::Job::Help: qorv::host::printUsage(stdout); return kDone;
        case qorv::host::Command::Job::Version: std::printf("qorv %s\n", qorv::kVersion); return kDone;
        case qorv::host::Command::Job::Render: return render(command);
        case qorv::host::Command::Job::Demo: return demo(command);
        case qorv::host::Command::Job::Live:
            return qorv::host::runLive({command.driverName, command.mode, command.effect}, stdout);
        case qorv::host::Command::Job::List: return qorv::host::listDrivers(stdout);
    }
    return kDone;
}
