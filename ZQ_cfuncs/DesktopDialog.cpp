#include "ZQ_cfuncs/DesktopDialog.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace zq {
namespace {

// The full path of `tool` in the first PATH folder that has it as an executable file, or empty.
std::string findOnPath(std::string_view tool) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::string_view folders(path);
    while (true) {
        const std::size_t end = folders.find(':');
        std::string_view folder = folders.substr(0, end);
        if (folder.empty()) folder = ".";  // an empty PATH entry means the working folder
        std::string candidate(folder);
        candidate += '/';
        candidate += tool;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (end == std::string_view::npos) return {};
        folders.remove_prefix(end + 1);
    }
}

std::vector<std::string> dialogArguments(std::string_view tool, const char* caption, const char* text) {
    if (tool == "zenity") {
        const char* kind = std::strcmp(caption, "ERROR") == 0 ? "--error" : "--info";
        return {"zenity", kind, "--no-markup", std::string("--title=") + caption,
                std::string("--text=") + text};
    }
    if (tool == "kdialog") return {"kdialog", "--title", caption, "--msgbox", text};
    return {"xmessage", "-title", caption, "-buttons", "OK", text};
}

// Runs the tool directly (never through a shell, so no text is ever interpreted) and waits for it.
// posix_spawn rather than fork: it is safe in a multi-threaded host and copies no address space.
bool runAndWait(const std::string& program, std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) break;  // e.g. a host that ignores SIGCHLD has reaped it already
    }
    return true;
}

}  // namespace

bool showDesktopDialog(const char* caption, const char* text) {
    for (std::string_view tool : {"zenity", "kdialog", "xmessage"}) {
        const std::string program = findOnPath(tool);
        if (program.empty()) continue;
        std::vector<std::string> arguments = dialogArguments(tool, caption, text);
        return runAndWait(program, arguments);
    }
    return false;
}

}  // namespace zq
