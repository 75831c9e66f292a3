// A private X server for the tests that draw: Xvfb on a free display number, which it reports
// through a pipe, with DISPLAY pointing at it for the whole test program.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

extern char** environ;

namespace x11test {

class Xvfb {
public:
    // Empty when the binary is missing or the server did not come up; `problem` says why.
    bool start() {
        if (!onPath("Xvfb")) {
            problem = "Xvfb is not installed (scripts/setup.sh installs it)";
            return false;
        }
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            problem = "no pipe";
            return false;
        }
        // The server writes its display number to the pipe's write end, which it inherits as fd 3.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // -noreset: without it the server starts over whenever its last client leaves, and a test
        // that connects at that moment is turned away.
        const char* arguments[] = {"Xvfb",       "-displayfd", "3",   "-screen",  "0",
                                   "640x480x24", "-nolisten",  "tcp", "-noreset", nullptr};
        char** argv = const_cast<char**>(arguments);
        const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (spawned != 0) {
            ::close(ends[0]);
            pid_ = -1;
            problem = "Xvfb could not be started";
            return false;
        }
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd wait{ends[0], POLLIN, 0};
            if (::poll(&wait, 1, 100) <= 0) continue;
            char chunk[16];
            const ssize_t n = ::read(ends[0], chunk, sizeof chunk);
            if (n <= 0) break;
            number.append(chunk, static_cast<std::size_t>(n));
        }
        ::close(ends[0]);
        if (number.find('\n') == std::string::npos) {
            problem = "Xvfb did not report a display";
            stop();
            return false;
        }
        number.erase(number.find('\n'));
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    ~Xvfb() { stop(); }

    // True when start failed because there is no Xvfb at all, rather than one that would not run.
    bool missing() const { return problem.find("not installed") != std::string::npos; }

    std::string problem;

private:
    static bool onPath(const char* name) {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/bin:/bin";
        std::size_t from = 0;
        while (from <= dirs.size()) {
            const std::size_t to = std::min(dirs.find(':', from), dirs.size());
            const std::string candidate = dirs.substr(from, to - from) + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) return true;
            from = to + 1;
        }
        return false;
    }

    pid_t pid_ = -1;
};

// A suite whose tests share one server, started before its first test and stopped after its last.
// Each test's SetUp begins with X11TEST_REQUIRE_SERVER(serverUp, server).
class ServerSuite : public testing::Test {
protected:
    static void SetUpTestSuite() { serverUp = server.start(); }
    static void TearDownTestSuite() { server.stop(); }

    static inline Xvfb server;
    static inline bool serverUp = false;
};

}  // namespace x11test

// Skips the test where Xvfb is not installed, and fails it where the server is there but did not start.
#define X11TEST_REQUIRE_SERVER(up, server)                                 \
    do {                                                                   \
        if (!(up) && (server).missing()) GTEST_SKIP() << (server).problem; \
        ASSERT_TRUE(up) << (server).problem;                               \
    } while (0)
