// qorv.exe: the stand-alone program on Windows. Without arguments its window hosts the effect on the
// chosen driver; --live and --list run the same host from a console.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/Arguments.h"
#include "host/standalone/LiveMode.h"
#include "host/win32/HostWindow.h"
#include "qorv/Version.h"

namespace {

constexpr int kDone = 0, kWrongCommandLine = 2;

bool hasStream(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// A windows program gets no console of its own: the text of the console jobs goes to the one it was
// started from, unless its output already goes to a pipe or a file.
void reachConsole() {
    if (hasStream(STD_OUTPUT_HANDLE) && hasStream(STD_ERROR_HANDLE)) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!hasStream(STD_OUTPUT_HANDLE)) std::freopen("CONOUT$", "w", stdout);
    if (!hasStream(STD_ERROR_HANDLE)) std::freopen("CONOUT$", "w", stderr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (__argc <= 1) return qorv::host::runHostWindow();
    reachConsole();
    qorv::host::Command command;
    std::string error;
    if (!qorv::host::parseArguments(__argc - 1, __argv + 1, command, error)) {
        std::fprintf(stderr, "qorv: %s\nTry 'qorv --help' for more.\n", error.c_str());
        return kWrongCommandLine;
    }
    switch (command.job) {
        case qorv::host::Command::Job::Window: return qorv::host::runHostWindow();
        case qorv::host::Command::Job::Help: qorv::host::printUsage(stdout); return kDone;
        case qorv::host::Command::Job::Version: std::printf("qorv %s\n", qorv::kVersion); return kDone;
        case qorv::host::Command::Job::Live:
            return qorv::host::runLive({command.driverName, command.mode, command.effect}, stdout);
        case qorv::host::Command::Job::List: return qorv::host::listDrivers(stdout);
        case qorv::host::Command::Job::Render:
        case qorv::host::Command::Job::Demo:
            std::fputs(
                "qorv: --render and --demo are jobs of the Linux build; this one has the window, --live "
                "and --list\n",
                stderr);
            return kWrongCommandLine;
    }
    return kDone;
}
