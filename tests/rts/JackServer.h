// A real JACK server for one test: jackd with the dummy back end under a name of the test's own, and
// a client of the test's own on it that feeds a counting signal into chosen ports and records others.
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

// jackd keeps its sockets, semaphores and shared memory in /dev/shm, where servers that test programs
// start side by side trip over each other's registry. Each test program gets a /dev/shm of its own: a
// private mount namespace (the tests run as root), entered before main while the process has one
// thread, so that every thread and child shares it. Zero, or the errno of the step that failed.
inline int isolateSharedMemory() {
    if (unshare(CLONE_NEWNS) != 0) return errno;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return errno;
    if (mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) return errno;
    return 0;
}
inline const int sharedMemoryIsolation = isolateSharedMemory();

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

// A client of the test's own: it may play the counting signal on its port "feed" and record into its
// ports record_1, ... Sample k of the signal is ((k mod 4096) + 1) / 8192, exact in float and never
// zero, so a recording shows every lost, repeated or reordered sample. Feeding and recording are
// separate clients, so that JACK orders them around the client under test and adds no latency.
class TestClient {
public:
    static float signalAt(long k) { return static_cast<float>((k % 4096) + 1) / 8192.0f; }
    static constexpr std::size_t kCapacity = 1 << 20;

    TestClient(const std::string& server, const char* name, bool feeds, int recorders)
        : recordings_(static_cast<std::size_t>(recorders)) {
        jack_status_t status{};
        client_ = jack_client_open(name, static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                   &status, server.c_str());
        if (client_ == nullptr) return;
        if (feeds) feed_ = jack_port_register(client_, "feed", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        for (int i = 0; i < recorders; ++i) {
            const std::string portName = "record_" + std::to_string(i + 1);
            records_.push_back(
                jack_port_register(client_, portName.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
            recordings_[static_cast<std::size_t>(i)].resize(kCapacity);
        }
        jack_set_process_callback(client_, process, this);
        if (jack_activate(client_) != 0) {
            jack_client_close(client_);
            client_ = nullptr;
        }
    }
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;
    ~TestClient() { close(); }

    void close() {
        if (client_ != nullptr) jack_client_close(client_);
        client_ = nullptr;
    }
    bool ready() const { return client_ != nullptr; }
    jack_client_t* client() const { return client_; }

    bool feedInto(const std::string& port) {
        return jack_connect(client_, jack_port_name(feed_), port.c_str()) == 0;
    }
    bool recordFrom(const std::string& port, int recorder) {
        return jack_connect(client_, port.c_str(),
                            jack_port_name(records_[static_cast<std::size_t>(recorder)])) == 0;
    }

    long recorded() const { return written_.load(std::memory_order_acquire); }
    // The recording of `recorder` as far as it has been written.
    std::vector<float> recording(int recorder) const {
        const auto& samples = recordings_[static_cast<std::size_t>(recorder)];
        return std::vector<float>(samples.begin(), samples.begin() + recorded());
    }

private:
    static int process(jack_nframes_t frames, void* self) {
        static_cast<TestClient*>(self)->run(frames);
        return 0;
    }
    void run(jack_nframes_t frames) {
        if (feed_ != nullptr) {
            auto* out = static_cast<float*>(jack_port_get_buffer(feed_, frames));
            for (jack_nframes_t i = 0; i < frames; ++i) out[i] = signalAt(played_++);
        }
        const long at = written_.load(std::memory_order_relaxed);
        const long kept = std::min<long>(static_cast<long>(kCapacity) - at, frames);
        for (std::size_t r = 0; r < records_.size(); ++r) {
            const auto* in = static_cast<const float*>(jack_port_get_buffer(records_[r], frames));
            std::copy(in, in + kept, recordings_[r].begin() + at);
        }
        written_.store(at + kept, std::memory_order_release);
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* feed_ = nullptr;
    std::vector<jack_port_t*> records_;
    std::vector<std::vector<float>> recordings_;
    long played_ = 0;
    std::atomic<long> written_{0};
};

// Whether `samples` hold, from their first nonzero sample to the silence that follows it (or their
// end), at least `least` samples of the counting signal. Where the signal starts is whatever the
// moment of connection made it; it may jump twice per xrun the server announced (a late cycle of a
// server without real-time scheduling repeats one block of a port and skips another), and nowhere else.
inline testing::AssertionResult carriesSignal(const std::vector<float>& samples, std::size_t least,
                                              long xruns) {
    std::size_t start = 0;
    while (start < samples.size() && samples[start] == 0.0f) ++start;
    std::size_t end = start;
    while (end < samples.size() && samples[end] != 0.0f) ++end;
    if (end - start < least)
        return testing::AssertionFailure() << "only " << end - start << " samples of signal";
    const auto counterOf = [](float sample) { return std::lround(sample * 8192.0f) - 1; };
    long next = counterOf(samples[start]);
    long jumps = 0;
    for (std::size_t i = start; i < end; ++i, ++next) {
        if (samples[i] == TestClient::signalAt(next)) continue;
        if (++jumps > 2 * xruns)
            return testing::AssertionFailure()
                   << "sample " << i << " is " << samples[i] << ", not " << TestClient::signalAt(next)
                   << ", after " << xruns << " xruns";
        next = counterOf(samples[i]);
    }
    return testing::AssertionSuccess();
}

}  // namespace zq_test
