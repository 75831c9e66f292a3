// Where the program's documentation lies, and who shows it: the window hands it to the desktop.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

namespace qorv::host {

// The READMEs that exist, in the order Help tries them: the one installed beside the program
// (../share/doc/qorv/README.md from its folder), then the source tree's for a program run from its
// build tree. Empty when neither exists.
std::vector<std::filesystem::path> documentationPaths();
// The first of them; empty when there is none.
std::filesystem::path documentationPath();

// What Help does with those paths. The window sets one that opens them in the desktop's viewer;
// without one (no window), Help says on standard error where the README is.
using DocumentationViewer = std::function<void(const std::vector<std::filesystem::path>& readmes)>;
void setDocumentationViewer(DocumentationViewer viewer);

// Hands the READMEs to the viewer.
void openDocumentationPage();

}  // namespace qorv::host
