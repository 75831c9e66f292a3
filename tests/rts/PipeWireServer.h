// A private PipeWire for one test, as a desktop runs it: pipewire, wireplumber and pipewire-pulse under a
// D-Bus session of their own, in runtime, configuration and state folders of the test's own, with a null
// sink and a silent source loaded through pactl. Programs reach it through pw-jack, which gives them
// PipeWire's libjack. Everything it started ends with it, or with the test program if that dies first.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/rts/PrivateSharedMemory.h"
#include "tests/support/Program.h"
#include "tests/support/WaitFor.h"

namespace zq_test {

class PipeWireServer {
public:
    static constexpr const char* kSink = "zqnull";
    static constexpr const char* kSource = "zqsilence";

    PipeWireServer() {
        // jackd servers of other tests would show up beside PipeWire's in the programs' driver lists.
        if (sharedMemoryIsolation != 0) {
            problem_ = std::string("no private /dev/shm: ") + std::strerror(sharedMemoryIsolation);
            return;
        }
        char pattern[] = "/tmp/zq-pipewire-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            problem_ = "cannot make a folder for PipeWire";
            return;
        }
        folder_ = pattern;
        writeConfiguration();
        start();
        if (!problem_.empty()) return;
        if (!waitFor([&] { return tool({"pactl", "info"}).exitCode == 0; }, std::chrono::seconds(20))) {
            problem_ = "pipewire-pulse did not answer pactl: " + tool({"pactl", "info"}).errors;
            return;
        }
        // pipewire-pulse 0.3.65 has no null source; a pipe source whose FIFO nobody writes is silent.
        const std::string fifo = (folder_ / "silence").string();
        for (const std::vector<std::string>& load :
             {std::vector<std::string>{"pactl", "load-module", "module-null-sink",
                                       std::string("sink_name=") + kSink},
              std::vector<std::string>{"pactl", "load-module", "module-pipe-source",
                                       std::string("source_name=") + kSource, "file=" + fifo,
                                       "channels=2"}}) {
            const ProgramRun run = tool(load);
            if (run.exitCode != 0) {
                problem_ = load[2] + " did not load: " + run.errors;
                return;
            }
        }
        // Ready once PipeWire's JACK shows the source's capture ports and the sink's playback ports.
        const bool shown = waitFor(
            [&] {
                const std::string ports = tool({"pw-jack", "jack_lsp"}).out;
                return ports.find(std::string(kSource) + ":capture_FR") != std::string::npos &&
                       ports.find("playback_FR") != std::string::npos;
            },
            std::chrono::seconds(20));
        if (!shown) problem_ = "PipeWire's JACK shows no ports of the null sink and the silent source";
    }
    PipeWireServer(const PipeWireServer&) = delete;
    PipeWireServer& operator=(const PipeWireServer&) = delete;
    ~PipeWireServer() {
        stop();
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

    bool ready() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }

    // The words that run `words` as a client of this PipeWire, through pw-jack, for RunningProgram.
    std::vector<std::string> command(const std::vector<std::string>& words) const {
        std::vector<std::string> all = environmentPrefix();
        all.push_back("pw-jack");
        all.insert(all.end(), words.begin(), words.end());
        return all;
    }
    // Runs a tool of PipeWire's or PulseAudio's to its end in this server's environment.
    ProgramRun tool(const std::vector<std::string>& words) const {
        std::vector<std::string> all = environmentPrefix();
        all.insert(all.end(), words.begin(), words.end());
        return runProgram(all[0], std::vector<std::string>(all.begin() + 1, all.end()));
    }
    // The quantum (PipeWire's JACK buffer size) every node runs at from now on; 0 lets PipeWire choose.
    bool forceQuantum(int frames) const {
        return tool({"pw-metadata", "-n", "settings", "0", "clock.force-quantum", std::to_string(frames)})
                   .exitCode == 0;
    }

private:
    // env with the server's folders, and without whatever would lead its clients to another server.
    std::vector<std::string> environmentPrefix() const {
        const std::string base = folder_.string();
        return {"/usr/bin/env",
                "-u",
                "DBUS_SESSION_BUS_ADDRESS",
                "-u",
                "PIPEWIRE_REMOTE",
                "-u",
                "PIPEWIRE_RUNTIME_DIR",
                "-u",
                "PULSE_SERVER",
                "-u",
                "JACK_DEFAULT_SERVER",
                "-u",
                "DISPLAY",
                "HOME=" + base,
                "XDG_RUNTIME_DIR=" + base + "/runtime",
                "XDG_CONFIG_HOME=" + base + "/config",
                "XDG_STATE_HOME=" + base + "/state",
                "XDG_DATA_HOME=" + base + "/data"};
    }

    // WirePlumber looks for no devices: the machine's sound cards, cameras and Bluetooth stay out of a
    // test's server, and out of its way.
    void writeConfiguration() {
        for (const char* sub : {"runtime", "config/wireplumber/main.lua.d",
                                "config/wireplumber/bluetooth.lua.d", "state", "data"})
            std::filesystem::create_directories(folder_ / sub);
        chmod((folder_ / "runtime").c_str(), 0700);
        std::ofstream(folder_ / "config/wireplumber/main.lua.d/51-zq-no-devices.lua")
            << "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = "
               "false\n";
        std::ofstream(folder_ / "config/wireplumber/bluetooth.lua.d/51-zq-no-devices.lua")
            << "bluez_monitor.enabled = false\n";
    }

    // The three servers in one process group, led by dbus-run-session. The script's last loop ends the
    // group when the test program is gone, so that no server outlives a test that crashed.
    void start() {
        const std::string script =
            "pipewire > \"$HOME/pipewire.log\" 2>&1 &\n"
            "while [ ! -S \"$XDG_RUNTIME_DIR/pipewire-0\" ]; do sleep 0.05; done\n"
            "wireplumber > \"$HOME/wireplumber.log\" 2>&1 &\n"
            "pipewire-pulse > \"$HOME/pipewire-pulse.log\" 2>&1 &\n"
            "while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done\n"
            "kill 0\n";
        std::vector<std::string> words = environmentPrefix();
        for (const std::string& word :
             {std::string("dbus-run-session"), std::string("--"), std::string("sh"), std::string("-c"),
              script, std::string("pipewire-session"), std::to_string(getpid())})
            words.push_back(word);
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        leader_ = fork();
        if (leader_ == 0) {
            setpgid(0, 0);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(1);
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (leader_ < 0) problem_ = "cannot fork for PipeWire";
        // The group exists from here on, whichever of the two processes gets to run first.
        if (leader_ > 0) setpgid(leader_, leader_);
    }

    // SIGTERM to the whole group, SIGKILL to what is left of it after five seconds.
    void stop() {
        if (leader_ <= 0) return;
        kill(-leader_, SIGTERM);
        int status = 0;
        if (!waitFor([&] { return waitpid(leader_, &status, WNOHANG) == leader_; },
                     std::chrono::seconds(5))) {
            kill(-leader_, SIGKILL);
            waitpid(leader_, &status, 0);
        }
        // Members that outlive the leader still belong to its group.
        waitFor([&] { return kill(-leader_, 0) != 0; }, std::chrono::seconds(5));
        kill(-leader_, SIGKILL);
        leader_ = -1;
    }

    std::filesystem::path folder_;
    pid_t leader_ = -1;
    std::string problem_;
};

}  // namespace zq_test
