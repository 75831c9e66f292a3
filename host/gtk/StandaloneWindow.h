// The stand-alone program's window: the effect's editor under a menu bar for the audio driver, its
// mode, the instances and their inputs. Only host/gtk/ sees the toolkit; this header does not.
#pragma once

namespace qorv::host {

// Exit status when there is no display to open the window on.
inline constexpr int kNoDisplay = 2;

// Xlib's support for threads. The window's toolkit and every editor talk to the X server from
// threads of their own, and Xlib wants this before any other of its calls in the process.
void enableThreadedXlib();

// Opens the window on the display and runs until the window is closed or the program gets SIGINT or
// SIGTERM; 0 then. Without a display, one line on standard error and kNoDisplay.
int runStandaloneWindow(int& argc, char**& argv);

}  // namespace qorv::host
