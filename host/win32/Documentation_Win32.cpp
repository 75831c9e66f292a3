/*
 * Takes the folder of the running program, adds the README's name and has the shell open it, owned
 * by the window last set.
 */
#include "host/win32/Documentation_Win32.h"

#include <shellapi.h>

#include "host/standalone/StandaloneHost.h"

namespace qorv::host {

namespace {

HWND documentationOwner = nullptr;

}  // namespace

std::string documentationPath() {
    char program[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    // A result of MAX_PATH means the path was cut off, so the bare name is used.
    if (length == 0 || length >= MAX_PATH) return "README.md";
    std::string path(program, length);
    const size_t folderEnd = path.find_last_of("\\/");
    path.resize(folderEnd == std::string::npos ? 0 : folderEnd + 1);
    return path + "README.md";
}

void setDocumentationOwner(HWND owner) { documentationOwner = owner; }

void StandaloneHost::openDocumentation() const {
    ShellExecuteA(documentationOwner, "open", documentationPath().c_str(), "", "", SW_SHOWNORMAL);
}

}  // namespace qorv::host
