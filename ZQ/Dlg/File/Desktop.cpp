#include "ZQ/Dlg/File/Desktop.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

constexpr const char* title = "File preset";
// Added to a name typed without extension; deliberately not the filter's extension.
constexpr const char* defaultExtension = ".bin";
// More than any one-line answer; the rest of a runaway output is read and dropped.
constexpr std::size_t answerLimit = 65536;

struct FileType {
    std::string description;
    std::string patterns;  // separated by spaces, as both tools want them
};

// The pairs of the zero-separated filter list; a description without a pattern ends it.
std::vector<FileType> fileTypes(const char* filter) {
    std::vector<FileType> types;
    if (filter == nullptr) return types;
    while (*filter != '\0') {
        const char* description = filter;
        const char* patterns = description + std::strlen(description) + 1;
        if (*patterns == '\0') break;
        FileType type{description, patterns};
        for (char& c : type.patterns) {
            if (c == ';') c = ' ';  // "*.a;*.b" lists two patterns
        }
        types.push_back(std::move(type));
        filter = patterns + std::strlen(patterns) + 1;
    }
    return types;
}

// The last chosen path, or before any the working folder (a trailing slash makes it a folder).
std::string initialName(const char* last) {
    if (*last != '\0') return last;
    std::error_code failed;
    const std::filesystem::path folder = std::filesystem::current_path(failed);
    return failed ? std::string("./") : folder.string() + "/";
}

std::vector<std::string> chooserArguments(std::string_view tool, bool saving, const std::string& initial,
                                          const std::vector<FileType>& types) {
    std::vector<std::string> arguments;
    if (tool == "zenity") {
        arguments = {"zenity", "--file-selection"};
        if (saving) {
            arguments.push_back("--save");
            arguments.push_back("--confirm-overwrite");
        }
        arguments.push_back(std::string("--title=") + title);
        arguments.push_back("--filename=" + initial);
        for (const FileType& type : types) {
            arguments.push_back("--file-filter=" + type.description + " | " + type.patterns);
        }
        return arguments;
    }
    // kdialog's save dialog asks before replacing a file by itself.
    arguments = {"kdialog", "--title", title, saving ? "--getsavefilename" : "--getopenfilename", initial};
    std::string filter;
    for (const FileType& type : types) {
        if (!filter.empty()) filter += '\n';
        filter += type.patterns + "|" + type.description;
    }
    if (!filter.empty()) arguments.push_back(filter);
    return arguments;
}

std::vector<std::string> questionArguments(std::string_view tool, const std::string& question) {
    if (tool == "zenity") {
        return {"zenity", "--question", "--no-markup", std::string("--title=") + title, "--text=" + question};
    }
    return {"kdialog", "--title", title, "--warningyesno", question};
}

struct Finished {
    bool started = false;
    bool succeeded = false;  // exited with status 0
    std::string output;
};

// Runs the tool found on PATH directly, never through a shell, so that no path or text is ever
// interpreted; reads its standard output to the end and waits for it. posix_spawn rather than fork:
// it is safe in a multi-threaded host and copies no address space.
Finished run(std::vector<std::string>& arguments) {
    Finished finished;
    int pipeEnds[2];
    // Close-on-exec, so that no other child inherits the pipe and keeps it open; dup2 in the child
    // clears the flag on its standard output only.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return finished;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);

    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (failed != 0) {
        close(pipeEnds[0]);
        return finished;
    }
    finished.started = true;

    char chunk[4096];
    while (true) {
        const ssize_t count = read(pipeEnds[0], chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        if (finished.output.size() < answerLimit)
            finished.output.append(chunk, static_cast<std::size_t>(count));
    }
    close(pipeEnds[0]);

    int status = 0;
    pid_t waited = 0;
    while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited == child) {
        finished.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    } else {
        // A host that ignores SIGCHLD has reaped it already; only the answer tells. Cancel prints none.
        finished.succeeded = !finished.output.empty();
    }
    return finished;
}

// The one line the chooser printed, without its line break; empty for no line or more than one (a
// name with a line break in it cannot be told from two answers).
std::string answerLine(std::string output) {
    if (!output.empty() && output.back() == '\n') output.pop_back();
    if (output.find('\n') != std::string::npos) return {};
    return output;
}

// Runs the first chooser found and returns its answer, or empty on cancel or failure. `tool` names the
// tool that ran.
std::string choose(bool saving, const char* last, const char* filter, std::string& tool) {
    const std::string initial = initialName(last);
    const std::vector<FileType> types = fileTypes(filter);
    for (const char* candidate : {"zenity", "kdialog"}) {
        std::vector<std::string> arguments = chooserArguments(candidate, saving, initial, types);
        Finished finished = run(arguments);
        if (!finished.started) continue;
        tool = candidate;
        return finished.succeeded ? answerLine(std::move(finished.output)) : std::string();
    }
    std::fputs("File preset: cannot start a file chooser (zenity or kdialog on PATH)\n", stderr);
    return {};
}

bool confirmed(const std::string& tool, const std::string& question) {
    std::vector<std::string> arguments = questionArguments(tool, question);
    return run(arguments).succeeded;
}

bool isFolder(const std::string& name) {
    struct stat info {};
    return stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& name) {
    struct stat info {};
    return stat(name.c_str(), &info) == 0;
}

bool isExistingFile(const std::string& name) { return exists(name) && !isFolder(name); }

// No extension in the last part of the name; a leading dot marks a hidden file, not an extension.
bool isBare(const std::string& name) { return std::filesystem::path(name).extension().empty(); }

std::string folderOf(const std::string& name) {
    const std::string folder = std::filesystem::path(name).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

}  // namespace

// The owner is not used yet: the chooser runs as a window of its own. Handing it the host's window
// (zenity's --attach) would keep it above the editor.
const char* ZQ_Dlg_File_Desktop::open() {
    std::string tool;
    std::string chosen = choose(false, path, filter, tool);
    if (chosen.empty()) return nullptr;
    if (!isExistingFile(chosen)) {
        // A typed bare name that does not exist stands for the same name with the default extension.
        if (!isBare(chosen) || !isExistingFile(chosen + defaultExtension)) return nullptr;
        chosen += defaultExtension;
    }
    return keep(chosen);
}

const char* ZQ_Dlg_File_Desktop::save() {
    std::string tool;
    std::string chosen = choose(true, path, filter, tool);
    if (chosen.empty() || chosen.back() == '/') return nullptr;
    // The chooser confirmed replacing the name as typed; a completed name it has not seen.
    bool ask = false;
    if (isBare(chosen)) {
        chosen += defaultExtension;
        ask = exists(chosen);
    }
    if (!isFolder(folderOf(chosen)) || isFolder(chosen)) return nullptr;
    if (ask && !confirmed(tool, chosen + " already exists.\nDo you want to replace it?")) return nullptr;
    return keep(chosen);
}

const char* ZQ_Dlg_File_Desktop::keep(const std::string& chosen) {
    if (chosen.size() >= path_size) return nullptr;
    std::memcpy(path, chosen.c_str(), chosen.size() + 1);
    return path;
}
