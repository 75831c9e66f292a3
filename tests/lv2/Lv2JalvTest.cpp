// The LV2 plug-in in Debian's jalv, its console host, on a private dummy JACK server: a client of the
// test's own feeds the counting signal into jalv's input and another records both outputs, which must
// equal the plug-in's offline rendering of the same signal bit for bit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "qorv/app/CutoffLaw.h"
#include "tests/lv2/Lv2Host.h"
#include "tests/rts/JackServer.h"
#include "tests/support/Program.h"

namespace {

using zq_test::JackServer;
using zq_test::TestClient;
using zq_test::waitFor;

// jalv as a process of the test's: its standard input a pipe held open (the console reads commands
// from it), its output kept in a file for the failure message; SIGTERM ends it.
class Jalv {
public:
    Jalv(const std::string& server, const std::string& name, const std::vector<std::string>& controls) {
        lv2test::useBuildBundle();
        setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
        std::vector<std::string> words{JALV, "-x", "-n", name};
        for (const std::string& control : controls) words.insert(words.end(), {"-c", control});
        words.push_back(lv2test::kPluginUri);
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        if (pipe(input_) != 0) return;
        char pattern[] = "/tmp/qorv-jalv-XXXXXX";
        const int log = mkstemp(pattern);
        logPath_ = pattern;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input_[0], 0);
        posix_spawn_file_actions_adddup2(&actions, log, 1);
        posix_spawn_file_actions_adddup2(&actions, log, 2);
        posix_spawn_file_actions_addclose(&actions, input_[1]);
        const int spawned = lv2test::asDebianHost(
            [&] { return posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ); });
        if (spawned != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(input_[0]);
        close(log);
    }
    Jalv(const Jalv&) = delete;
    Jalv& operator=(const Jalv&) = delete;
    ~Jalv() {
        stop();
        close(input_[1]);
        unlink(logPath_.c_str());
    }

    bool started() const { return pid_ > 0; }
    // Ends jalv and answers its exit status (128 + the signal when it was killed).
    int stop() {
        if (pid_ <= 0) return status_;
        kill(pid_, SIGTERM);
        int status = 0;
        if (!waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, std::chrono::seconds(10))) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }
    std::string said() const { return zq_test::slurp(logPath_); }

private:
    pid_t pid_ = -1;
    int input_[2] = {-1, -1};
    int status_ = -1;
    std::string logPath_;
};

// Counts the server's xruns, so that a late cycle of a loaded machine is told from a fault.
class XrunCounter {
public:
    explicit XrunCounter(const std::string& server) {
        jack_status_t status{};
        client_ = jack_client_open("xruns", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                   &status, server.c_str());
        if (!client_) return;
        jack_set_xrun_callback(client_, counted, this);
        jack_activate(client_);
    }
    XrunCounter(const XrunCounter&) = delete;
    XrunCounter& operator=(const XrunCounter&) = delete;
    ~XrunCounter() {
        if (client_) jack_client_close(client_);
    }
    jack_client_t* client() const { return client_; }
    long count() const { return xruns_.load(); }

private:
    static int counted(void* self) {
        ++static_cast<XrunCounter*>(self)->xruns_;
        return 0;
    }
    jack_client_t* client_ = nullptr;
    std::atomic<long> xruns_{0};
};

// The plug-in in this process on the counting signal from sample `first`, in blocks of `period`.
std::vector<float> offline(long first, std::size_t frames, int rate, uint32_t period, float cutoff,
                           float state) {
    lv2test::Instance lv2(rate);
    lv2.setCutoff(cutoff);
    lv2.setState(state);
    std::vector<float> input(frames), left(frames), right(frames);
    for (std::size_t i = 0; i < frames; ++i) input[i] = TestClient::signalAt(first + static_cast<long>(i));
    for (std::size_t start = 0; start < frames; start += period) {
        const auto n = static_cast<uint32_t>(std::min<std::size_t>(period, frames - start));
        lv2.run(input.data() + start, left.data() + start, right.data() + start, n);
    }
    return left;
}

struct Case {
    const char* name;
    std::vector<std::string> controls;
    float cutoff;  // what the controls set: the cutoff in Hz and the switch
    float state;
};

class Lv2InJalv : public testing::TestWithParam<Case> {};

TEST_P(Lv2InJalv, PlaysTheSignalAsTheOfflineRendering) {
    const Case& c = GetParam();
    constexpr int kRate = 48000;
    constexpr uint32_t kPeriod = 256;
    constexpr std::size_t kCompared = kRate;  // one second of both outputs
    JackServer server(JackServer::uniqueName("lv2jalv"), {kRate, static_cast<int>(kPeriod), 2, 2});
    ASSERT_TRUE(server.ready()) << server.problem();
    XrunCounter xruns(server.name());
    ASSERT_NE(xruns.client(), nullptr);

    const std::string name = "qorvlv2";
    Jalv jalv(server.name(), name, c.controls);
    ASSERT_TRUE(jalv.started());
    const bool appeared =
        waitFor([&] { return jack_port_by_name(xruns.client(), (name + ":out_2").c_str()); },
                std::chrono::seconds(20));
    ASSERT_TRUE(appeared) << "jalv made no ports:\n" << jalv.said();

    // The recorder first, so that it hears jalv's output from the moment the feed reaches jalv.
    TestClient recorder(server.name(), "recorder", false, 2);
    ASSERT_TRUE(recorder.ready());
    ASSERT_TRUE(recorder.recordFrom(name + ":out_1", 0));
    ASSERT_TRUE(recorder.recordFrom(name + ":out_2", 1));
    TestClient feeder(server.name(), "feeder", true, 0);
    ASSERT_TRUE(feeder.ready());
    ASSERT_TRUE(feeder.feedInto(name + ":in"));

    // Until a second of output follows the first sound.
    std::size_t start = 0;
    const bool heard = waitFor(
        [&] {
            const std::vector<float> out = recorder.recording(0);
            start = 0;
            while (start < out.size() && out[start] == 0.0f) ++start;
            return out.size() >= start + kCompared;
        },
        std::chrono::seconds(30));
    ASSERT_TRUE(heard) << jalv.said();
    const std::vector<float> left = recorder.recording(0), right = recorder.recording(1);
    feeder.close();
    recorder.close();
    EXPECT_EQ(jalv.stop(), 0) << jalv.said();

    // The feed reached jalv at some sample of the counting signal: the one whose rendering starts with
    // what was heard first. The signal rises with its count and the first output sample with it.
    long low = 0, high = 4095;
    while (low < high) {
        const long middle = (low + high) / 2;
        if (offline(middle, 1, kRate, kPeriod, c.cutoff, c.state)[0] < left[start])
            low = middle + 1;
        else
            high = middle;
    }
    const std::vector<float> head = offline(low, 64, kRate, kPeriod, c.cutoff, c.state);
    const long first = std::memcmp(head.data(), left.data() + start, 64 * sizeof(float)) == 0 ? low : -1;
    ASSERT_GE(first, 0) << "no start of the signal renders as the first output heard, " << left[start];

    const std::vector<float> expected = offline(first, kCompared, kRate, kPeriod, c.cutoff, c.state);
    long differing = 0;
    for (std::size_t i = 0; i < kCompared; ++i)
        if (std::memcmp(&left[start + i], &expected[i], sizeof(float)) != 0 ||
            std::memcmp(&right[start + i], &expected[i], sizeof(float)) != 0)
            ++differing;
    // A late cycle on a loaded machine (an xrun) repeats a block of the feed and skips another, and the
    // filter carries that on; a difference without an xrun is a fault.
    if (differing > 0) {
        EXPECT_GT(xruns.count(), 0) << differing << " samples differ without an xrun";
    }
    std::printf("[ jalv ] %ld of %zu frames differ; %ld xruns\n", differing, kCompared, xruns.count());
}

INSTANTIATE_TEST_SUITE_P(Controls, Lv2InJalv,
                         testing::Values(Case{"Defaults", {}, qorv::knobCutoff(1500.0f), 1.0f},
                                         Case{"Cutoff1000", {"cutoff=1000"}, 1000.0f, 1.0f},
                                         Case{"Off", {"state=0"}, qorv::knobCutoff(1500.0f), 0.0f}),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
