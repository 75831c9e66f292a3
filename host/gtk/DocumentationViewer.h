// Help in the window: the README opened by the desktop's viewer for its type, through GIO.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <vector>

namespace qorv::host {

// Tries the READMEs in turn; when no program can open any of them (or there is none), a message
// dialog over `owner` says so and names the file, and one line on standard error does too.
void showDocumentation(GtkWindow* owner, const std::vector<std::filesystem::path>& readmes);

}  // namespace qorv::host
