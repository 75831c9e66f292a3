#include "ZQ/Dlg/File/Desktop.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ZQ/Win/Win.h"
#include "ZQ_cfuncs/ChildProcess.h"

namespace {

constexpr const char* title = "File preset";
// Added to a name typed without extension; deliberately not the filter's extension.
constexpr const char* defaultExtension = ".bin";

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

// The X11 window that owns the dialogs: the parent of the owner's frame window (the host's window),
// or 0 for none, as without an owner or while the editor is closed.
unsigned long ownerWindow(const ZQ_Win* owner) { return owner ? owner->ownerId() : 0; }

// Both tools keep an attached dialog above the owner's window and with it.
void attachTo(std::vector<std::string>& arguments, std::string_view tool, unsigned long owner) {
    if (owner == 0) return;
    if (tool == "zenity") {
        arguments.push_back("--attach=" + std::to_string(owner));
    } else {
        arguments.push_back("--attach");
        arguments.push_back(std::to_string(owner));
    }
}

std::vector<std::string> chooserArguments(std::string_view tool, bool saving, const std::string& initial,
                                          const std::vector<FileType>& types, unsigned long owner) {
    std::vector<std::string> arguments;
    if (tool == "zenity") {
        arguments = {"zenity", "--file-selection"};
        if (saving) {
            arguments.push_back("--save");
            arguments.push_back("--confirm-overwrite");
        }
        arguments.push_back(std::string("--title=") + title);
        attachTo(arguments, tool, owner);
        arguments.push_back("--filename=" + initial);
        for (const FileType& type : types) {
            arguments.push_back("--file-filter=" + type.description + " | " + type.patterns);
        }
        return arguments;
    }
    // kdialog's save dialog asks before replacing a file by itself.
    arguments = {"kdialog", "--title", title};
    attachTo(arguments, tool, owner);
    arguments.push_back(saving ? "--getsavefilename" : "--getopenfilename");
    arguments.push_back(initial);
    std::string filter;
    for (const FileType& type : types) {
        if (!filter.empty()) filter += '\n';
        filter += type.patterns + "|" + type.description;
    }
    if (!filter.empty()) arguments.push_back(filter);
    return arguments;
}

std::vector<std::string> questionArguments(std::string_view tool, const std::string& question,
                                           unsigned long owner) {
    std::vector<std::string> arguments;
    if (tool == "zenity") {
        arguments = {"zenity", "--question", "--no-markup", std::string("--title=") + title};
        attachTo(arguments, tool, owner);
        arguments.push_back("--text=" + question);
        return arguments;
    }
    arguments = {"kdialog", "--title", title};
    attachTo(arguments, tool, owner);
    arguments.push_back("--warningyesno");
    arguments.push_back(question);
    return arguments;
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
std::string choose(bool saving, const char* last, const char* filter, unsigned long owner,
                   std::string& tool) {
    const std::string initial = initialName(last);
    const std::vector<FileType> types = fileTypes(filter);
    for (const char* candidate : {"zenity", "kdialog"}) {
        zq::ChildRun run = zq::runChild(chooserArguments(candidate, saving, initial, types, owner), true);
        if (!run.started) continue;
        tool = candidate;
        // A host that ignores SIGCHLD has reaped the chooser already; only the answer tells then, and
        // cancel prints none.
        const bool succeeded = run.reaped ? run.succeeded : !run.output.empty();
        return succeeded ? answerLine(std::move(run.output)) : std::string();
    }
    std::fputs("File preset: cannot start a file chooser (zenity or kdialog on PATH)\n", stderr);
    return {};
}

bool confirmed(const std::string& tool, const std::string& question, unsigned long owner) {
    return zq::runChild(questionArguments(tool, question, owner), true).succeeded;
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

const char* ZQ_Dlg_File_Desktop::open() {
    std::string tool;
    std::string chosen = choose(false, path, filter, ownerWindow(owner), tool);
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
    std::string chosen = choose(true, path, filter, ownerWindow(owner), tool);
    if (chosen.empty() || chosen.back() == '/') return nullptr;
    // The chooser confirmed replacing the name as typed; a completed name it has not seen.
    bool ask = false;
    if (isBare(chosen)) {
        chosen += defaultExtension;
        ask = exists(chosen);
    }
    if (!isFolder(folderOf(chosen)) || isFolder(chosen)) return nullptr;
    if (ask && !confirmed(tool, chosen + " already exists.\nDo you want to replace it?", ownerWindow(owner)))
        return nullptr;
    return keep(chosen);
}

const char* ZQ_Dlg_File_Desktop::keep(const std::string& chosen) {
    if (chosen.size() >= kPathSize) return nullptr;
    std::memcpy(path, chosen.c_str(), chosen.size() + 1);
    return path;
}
