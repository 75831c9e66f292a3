// A real JACK server for one test: jackd with the dummy back end under a name of the test's own; the
// test's clients on it are in JackTestClient.h.
#pragma once

#include <fcntl.h>
#include <jack/jack.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/rts/JackTestClient.h"
#include "tests/rts/PrivateSharedMemory.h"
#include "tests/support/WaitFor.h"

namespace zq_test {

inline void quietJack(const char*) {}

inline bool socketAnswers(const std::string& path) {
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool answers =
        probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (probe >= 0) close(probe);
    return answers;
}

class JackServer {
public:
    struct Settings {
        int rate = 48000;
        int period = 256;
        int capture = 2;
        int playback = 4;
    };

    // A name no other test program of this machine uses at the same time.
    static std::string uniqueName(const char* tag) {
        return std::string("zqtest") + tag + std::to_string(getpid());
    }

    JackServer(std::string name, Settings settings) : name_(std::move(name)) {
        if (sharedMemoryIsolation != 0) return;
        jack_set_error_function(quietJack);
        jack_set_info_function(quietJack);
        std::vector<std::string> words{"jackd", "--no-realtime",
                                       "-n",    name_,
                                       "-d",    "dummy",
                                       "-r",    std::to_string(settings.rate),
                                       "-p",    std::to_string(settings.period),
                                       "-C",    std::to_string(settings.capture),
                                       "-P",    std::to_string(settings.playback)};
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        // The server dies with the test program, even one that crashed before stopping it.
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(1);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            execvp("jackd", argv.data());
            _exit(127);
        }
        // Ready once its socket takes connections. libjack itself is not asked: a process holds
        // clients of one server at a time, and the test may have clients on another.
        const std::string socketPath = "/dev/shm/jack_" + name_ + "_" + std::to_string(getuid()) + "_0";
        ready_ = pid_ > 0 && waitFor([&] { return socketAnswers(socketPath); });
    }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;
    ~JackServer() { stop(SIGTERM); }

    bool ready() const { return ready_; }
    // Why it is not ready.
    std::string problem() const {
        return sharedMemoryIsolation != 0
                   ? std::string("no private /dev/shm: ") + std::strerror(sharedMemoryIsolation)
                   : "jackd -n " + name_ + " did not come up";
    }
    const std::string& name() const { return name_; }

    // Holds the server's cycle (SIGSTOP) or lets it go on (SIGCONT).
    void suspend(bool held) {
        if (pid_ > 0) kill(pid_, held ? SIGSTOP : SIGCONT);
    }

    // Ends the server with `signal` and waits for it; SIGKILL follows when it lingers.
    void stop(int signal) {
        if (pid_ <= 0) return;
        kill(pid_, signal);
        int status = 0;
        if (!waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, std::chrono::seconds(5))) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

private:
    std::string name_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

}  // namespace zq_test
