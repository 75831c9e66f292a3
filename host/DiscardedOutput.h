// Standard output pointed at the null device while one of these lives. The effect lists its empty
// widget slots there while it closes; jobs that print a report of their own on standard output keep
// those lines out of it. If the redirection cannot be arranged, the lines go out.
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
