// The program's documentation on Windows: the README shipped beside qorv.exe, opened by the shell.
#pragma once

#include <windows.h>

#include <string>

namespace qorv::host {

// README.md in the folder of the running program.
std::string documentationPath();

// The window that owns what the shell opens (the main window); null until it exists.
void setDocumentationOwner(HWND owner);

}  // namespace qorv::host
