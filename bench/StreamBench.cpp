// The console's stream mode against the tool people use for the job today: ten minutes of mono 48 kHz
// float audio through the product's signal path (copy, high-pass at 130 Hz, copy) as
// `spcpp --in IN --out OUT examples/highpass.spc`, beside `sox IN OUT highpass -1 130` (its single-pole
// high-pass) on the same file in the same run. Both are real processes reading and writing 32-bit float
// WAV files; the counters give seconds per run for each and their ratio (below 1: the stream mode is
// faster). The files go to $TMPDIR (else /tmp): the stream mode puts its output on disk before it
// replaces the target, which sox does not, so a folder on disk weighs in the disk's flush and one in
// memory (TMPDIR=/dev/shm) the two programs' own work.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Program.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 48000;
constexpr sf_count_t kFrames = sf_count_t{10} * 60 * kRate;

// A scratch folder holding the generated input, removed at the end of the run.
class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "zq-stream-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
    fs::path folder;
};

// A busy signal in [-1, 1): a low hum, a tone and noise, so the filter's state keeps moving.
bool writeInput(const fs::path& path) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    std::vector<float> block(65536);
    uint32_t noise = 12345u;
    bool written = true;
    for (sf_count_t start = 0; start < kFrames && written; start += static_cast<sf_count_t>(block.size())) {
        const sf_count_t n = std::min<sf_count_t>(static_cast<sf_count_t>(block.size()), kFrames - start);
        for (sf_count_t i = 0; i < n; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double t = static_cast<double>(start + i) / kRate;
            block[i] =
                static_cast<float>(0.4 * std::sin(2 * M_PI * 50 * t) + 0.3 * std::sin(2 * M_PI * 1000 * t) +
                                   0.2 * (static_cast<double>(noise >> 8) / (1 << 24) - 0.5));
        }
        written = sf_writef_float(file, block.data(), n) == n;
    }
    return sf_close(file) == 0 && written;
}

double secondsOf(const std::string& program, const std::vector<std::string>& arguments, bool& failed) {
    const auto start = std::chrono::steady_clock::now();
    const zq_test::ProgramRun run = zq_test::runProgram(program, arguments);
    const auto end = std::chrono::steady_clock::now();
    if (run.exitCode != 0) failed = true;
    return std::chrono::duration<double>(end - start).count();
}

void BM_StreamModeBesideSox(benchmark::State& state) {
    Scratch scratch;
    const fs::path in = scratch.folder / "in.wav", out = scratch.folder / "out.wav";
    if (scratch.folder.empty() || !writeInput(in)) {
        state.SkipWithError("cannot write the input file");
        return;
    }
    const std::string sox = "/usr/bin/sox";
    if (!fs::exists(sox)) {
        state.SkipWithError("sox is not installed (scripts/setup.sh installs it)");
        return;
    }
    double stream = 0, reference = 0;
    bool failed = false;
    for (auto _ : state) {
        // Alternating, so that neither gets the warmer caches.
        stream += secondsOf(SPCPP_PROGRAM, {"--in", in, "--out", out, QORV_STREAM_EXAMPLE}, failed);
        reference += secondsOf(sox, {in, out, "highpass", "-1", "130"}, failed);
    }
    if (failed) {
        state.SkipWithError("a run failed");
        return;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["spcpp_s"] = stream / runs;
    state.counters["sox_s"] = reference / runs;
    state.counters["ratio"] = stream / reference;
    state.counters["spcpp_ns_per_sample"] = stream / runs / static_cast<double>(kFrames) * 1e9;
}
BENCHMARK(BM_StreamModeBesideSox)->Unit(benchmark::kSecond)->Iterations(5)->UseRealTime();

}  // namespace
