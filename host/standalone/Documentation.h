// Where the program's documentation lies, and opening it in the desktop's viewer.
#pragma once

#include <filesystem>

namespace qorv::host {

// The README installed beside the program (../share/doc/qorv/README.md from its folder), else the
// source tree's one for a program run from its build tree; empty when neither exists.
std::filesystem::path documentationPath();

// Hands the README to xdg-open; without it (or without a README) one line on standard error.
void openDocumentationPage();

}  // namespace qorv::host
