// The stand-alone program's Win32 windows: the main window "ZQWINDOW" with the menu bar, and the
// effect window "QORVEFFECT" inside it where the current instance's editor opens.
#pragma once

#include "host/standalone/StandaloneHost.h"

namespace qorv::host {

inline constexpr char kMainWindowClass[] = "ZQWINDOW";
inline constexpr char kEffectWindowClass[] = "QORVEFFECT";

// Opens the windows, starts the host and runs the message loop on the calling thread until the main
// window is closed; returns the quit message's exit code.
int runHostWindow(HostSetup setup = {});

}  // namespace qorv::host
