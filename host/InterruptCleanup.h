// A file being written that must not outlive an interrupted run: Ctrl-C, a hang-up or a kill signal
// removes it before the program ends as the signal would have ended it.
#pragma once

namespace qorv::host {

// Remembers `path` (one at a time) for removal should the program be interrupted.
void removeIfInterrupted(const char* path);
// The file is finished or gone; an interrupt leaves it alone.
void keepIfInterrupted();

}  // namespace qorv::host
