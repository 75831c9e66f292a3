// The tests' own JACK clients as a program, so that they join whichever server its libjack reaches
// (under pw-jack, PipeWire's):
//   jack_signal_client --feed PORT --record PORT [--record PORT ...] FILE
// It records its own counting signal and each --record port, feeds the signal into the --feed port
// once the recording runs, says "feeding", and then "buffer N" whenever the server's buffer size
// changes. On SIGTERM it writes FILE (the frame count as a 64-bit integer, then the recording of the
// signal and of each port in turn, 32-bit floats), says "xruns N" (the late cycles the server announced
// to either of its clients) and ends with status 0.
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/rts/JackTestClient.h"

namespace {

std::string server() {
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    return name != nullptr && name[0] != '\0' ? name : "default";
}

int usage() {
    std::fputs("usage: jack_signal_client --feed PORT --record PORT [--record PORT ...] FILE\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string feedTo, file;
    std::vector<std::string> recorded;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--feed") == 0 && i + 1 < argc)
            feedTo = argv[++i];
        else if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc)
            recorded.emplace_back(argv[++i]);
        else if (i + 1 == argc)
            file = argv[i];
        else
            return usage();
    }
    if (feedTo.empty() || recorded.empty() || file.empty()) return usage();

    // Taken by sigtimedwait below, also in libjack's threads, which inherit the mask.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);

    zq_test::TestClient feeder{server(), "zqfeed", true, 0};
    zq_test::TestClient recorder{server(), "zqrecord", false, static_cast<int>(recorded.size()) + 1};
    if (!feeder.ready() || !recorder.ready()) {
        std::fputs("jack_signal_client: no JACK server to join\n", stderr);
        return 1;
    }
    // The signal's own recording tells the test what went in, cycle for cycle with the outputs.
    const std::string feedPort = std::string(jack_get_client_name(feeder.client())) + ":feed";
    bool joined = recorder.recordFrom(feedPort, 0);
    for (std::size_t r = 0; r < recorded.size(); ++r)
        joined = joined && recorder.recordFrom(recorded[r], static_cast<int>(r) + 1);
    const jack_nframes_t startSize = jack_get_buffer_size(recorder.client());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (joined && recorder.recorded() < 4 * static_cast<long>(startSize) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!joined || !feeder.feedInto(feedTo)) {
        std::fputs("jack_signal_client: cannot connect the ports\n", stderr);
        return 1;
    }
    std::printf("feeding\n");
    std::fflush(stdout);

    jack_nframes_t size = startSize;
    const timespec tick{0, 10'000'000};
    while (sigtimedwait(&stops, nullptr, &tick) < 0) {
        const jack_nframes_t now = jack_get_buffer_size(recorder.client());
        if (now == size) continue;
        size = now;
        std::printf("buffer %u\n", size);
        std::fflush(stdout);
    }
    const long xruns = feeder.xruns() + recorder.xruns();
    feeder.close();
    recorder.close();
    std::printf("xruns %ld\n", xruns);
    std::fflush(stdout);
    const auto frames = static_cast<int64_t>(recorder.recorded());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&frames), sizeof frames);
    for (int r = 0; r <= static_cast<int>(recorded.size()); ++r) {
        const std::vector<float> samples = recorder.recording(r);
        out.write(reinterpret_cast<const char*>(samples.data()),
                  static_cast<std::streamsize>(samples.size() * sizeof(float)));
    }
    return out ? 0 : 1;
}
