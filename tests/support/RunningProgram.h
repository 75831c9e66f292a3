// A program that a test runs as a process, reads the output of as it comes, and stops with a signal.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/WaitFor.h"

namespace zq_test {

class RunningProgram {
public:
    enum class Errors { Apart, Joined };

    // With Errors::Joined its standard error comes through the same pipe as its output.
    explicit RunningProgram(std::vector<std::string> words, Errors errors = Errors::Apart) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            if (errors == Errors::Joined) dup2(out[1], STDERR_FILENO);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        output = out[0];
    }
    ~RunningProgram() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (output >= 0) close(output);
    }

    // Reads until `text` has appeared in the output or `patience` has passed.
    bool waitForText(const std::string& text, std::chrono::milliseconds patience = std::chrono::seconds(10)) {
        const auto until = std::chrono::steady_clock::now() + patience;
        while (seen.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd ready{output, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[4096];
            const ssize_t got = read(output, buffer, sizeof buffer);
            if (got <= 0) return false;
            seen.append(buffer, static_cast<size_t>(got));
        }
        return true;
    }
    // Signals it and waits at most `patience` for it to end: its exit status, or -1.
    int stop(int signal, std::chrono::milliseconds patience = std::chrono::seconds(10)) {
        kill(pid, signal);
        return waitForEnd(patience);
    }
    // Waits at most `patience` for it to end by itself: its exit status, or -1.
    int waitForEnd(std::chrono::milliseconds patience) {
        int status = 0;
        const bool ended = waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, patience);
        if (!ended) return -1;
        pid = -1;
        char buffer[4096];  // the rest of what it wrote, up to the end of the pipe
        for (ssize_t got; (got = read(output, buffer, sizeof buffer)) > 0;)
            seen.append(buffer, static_cast<size_t>(got));
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string seen;

private:
    pid_t pid = -1;
    int output = -1;
};

}  // namespace zq_test
