// Modal message boxes through the desktop's own dialog tool, so the framework needs no toolkit.
#pragma once

namespace zq {

// The icon a box carries, where the tool can show one (xmessage shows none).
enum class BoxIcon { information, error };

// Shows `text` under `caption` with one OK button using the first of zenity, kdialog and xmessage on
// PATH that starts, and returns when the box is closed. False when none can be started.
bool showDesktopDialog(const char* caption, const char* text, BoxIcon icon);

// Whether there is a desktop for a box to appear on (an X11 or Wayland display on Linux).
bool desktopReachable();

}  // namespace zq
