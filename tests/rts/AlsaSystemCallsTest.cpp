// The ALSA driver's audio thread makes no system call but the device's own I/O while it streams. The
// helper AlsaMarkedStream.cpp streams under strace, its block callback marking the stretch to judge
// with two calls of getppid; every other call that thread makes between the marks must be one of the
// device's reads, writes, waits and controls.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/Environment.h"
#include "tests/support/Program.h"

namespace alsa_test {
namespace {

TEST(AlsaAudioThread, MakesOnlyTheDevicesOwnSystemCallsWhileStreaming) {
    char folder[] = "/tmp/qorv-alsa-strace-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string log = std::string(folder) + "/calls";
    // LeakSanitizer cannot work under ptrace; the driver's leaks are looked for by the other tests.
    zq_test::SavedEnvironment environment{"ASAN_OPTIONS"};
    const char* asan = getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    const zq_test::ProgramRun run =
        zq_test::runProgram("/usr/bin/strace", {"-f", "-qq", "-o", log, ALSA_MARKED_STREAM});
    std::istringstream calls(zq_test::slurp(log));
    std::filesystem::remove_all(folder);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.errors;

    // Lines read "TID name(arguments) = result"; a call that another thread interrupted goes on in a
    // line of its own beginning "<... name resumed>".
    std::string line, audioThread;
    std::multiset<std::string> seen;
    bool inside = false, done = false;
    while (!done && std::getline(calls, line)) {
        std::istringstream words(line);
        std::string tid, rest;
        words >> tid;
        std::getline(words >> std::ws, rest);
        if (rest.rfind("<...", 0) == 0 || rest.rfind("---", 0) == 0 || rest.rfind("+++", 0) == 0) continue;
        const std::string name = rest.substr(0, rest.find('('));
        if (name == "getppid") {
            if (!inside) {
                inside = true;
                audioThread = tid;
            } else if (tid == audioThread) {
                done = true;
            }
            continue;
        }
        if (inside && tid == audioThread) seen.insert(name);
    }
    ASSERT_TRUE(done) << "the marks were not found";
    const std::set<std::string> deviceIo{"read", "write", "poll", "ppoll", "ioctl"};
    std::string others;
    for (const std::string& name : std::set<std::string>(seen.begin(), seen.end()))
        if (!deviceIo.count(name)) others += name + " ";
    EXPECT_EQ(others, "");
    EXPECT_GT(seen.count("read"), 0u);  // the stretch did stream
}

}  // namespace
}  // namespace alsa_test
