// Running a desktop tool as a child process and waiting for it: the message box and the file dialog
// both show themselves this way, so the framework needs no toolkit.
#pragma once

#include <string>
#include <vector>

namespace zq {

struct ChildRun {
    bool started = false;    // false: no such program on PATH, or it could not be run
    bool reaped = false;     // false: the host collected the exit status first (it ignores SIGCHLD)
    bool succeeded = false;  // reaped, and it exited with status 0
    std::string output;      // what it wrote to standard output, when that was asked for
};

// Runs `arguments[0]`, found on PATH, with `arguments` as its argument list, directly and never
// through a shell, so that no text is ever interpreted; returns once it has ended. With
// `readOutput` its standard output is read to the end (the first 64 KiB kept), otherwise it shares
// ours.
ChildRun runChild(std::vector<std::string> arguments, bool readOutput);

}  // namespace zq
