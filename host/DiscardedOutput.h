// Standard error pointed at the null device while one of these lives. The effect lists its empty
// widget slots there while it closes; the host's own jobs keep those lines off the user's terminal,
// where they say nothing to anyone. If the redirection cannot be arranged, the lines go out.
#pragma once

namespace qorv::host {

class DiscardedOutput {
public:
    DiscardedOutput();
    ~DiscardedOutput();
    DiscardedOutput(const DiscardedOutput&) = delete;
    DiscardedOutput& operator=(const DiscardedOutput&) = delete;

private:
    int saved = -1;
    bool redirected = false;
};

}  // namespace qorv::host
