// Modal message boxes through the desktop's own dialog tool, so the framework needs no toolkit.
#pragma once

namespace zq {

// Shows `text` under `caption` with one OK button using the first of zenity, kdialog and xmessage on
// PATH, and returns when the box is closed. False when no tool is found or it cannot be started.
bool showDesktopDialog(const char* caption, const char* text);

}  // namespace zq
