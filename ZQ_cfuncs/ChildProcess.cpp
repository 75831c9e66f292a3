#include "ZQ_cfuncs/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

extern char** environ;

namespace zq {
namespace {

// More than any answer a dialog gives; the rest of a runaway output is read and dropped.
constexpr std::size_t outputLimit = 65536;

void readToTheEnd(int from, std::string& output) {
    char chunk[4096];
    while (true) {
        const ssize_t count = read(from, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;
        if (output.size() < outputLimit) output.append(chunk, static_cast<std::size_t>(count));
    }
}

}  // namespace

// posix_spawnp rather than fork: it is safe in a multi-threaded host and copies no address space.
ChildRun runChild(std::vector<std::string> arguments, bool readOutput) {
    ChildRun run;
    if (arguments.empty()) return run;
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (readOutput) {
        // Close-on-exec, so that no other child inherits the pipe and keeps it open; dup2 in the
        // child clears the flag on its standard output only.
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return run;
        }
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    }
    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (readOutput) close(pipeEnds[1]);
    if (failed == 0) {
        run.started = true;
        if (readOutput) readToTheEnd(pipeEnds[0], run.output);
    }
    if (readOutput) close(pipeEnds[0]);
    if (!run.started) return run;

    int status = 0;
    pid_t waited = 0;
    while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    run.reaped = waited == child;
    run.succeeded = run.reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace zq
