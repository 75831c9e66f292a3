// A generated signal through a script by the console's stream mode, as a user runs it: spcpp as a real
// process over headerless mono samples (signed 32 bits, full scale 2^30), and what it wrote.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/Program.h"

namespace zq_test {

constexpr int kStreamRate = 48000;
constexpr double kSampleScale = 1073741824.0;  // 2^30

struct StreamRun {
    int exitCode = -1;
    std::string messages;     // standard output and standard error together
    std::vector<double> out;  // in full-scale units
};

// `input` in full-scale units; `options` go before the script, e.g. {"--tail", "1"}.
inline StreamRun streamThrough(const std::string& script, const std::vector<double>& input,
                               const std::vector<std::string>& options = {}) {
    namespace fs = std::filesystem;
    StreamRun result;
    char pattern[] = "/tmp/zq-stream-XXXXXX";
    if (!mkdtemp(pattern)) {
        result.messages = "cannot make a scratch folder";
        return result;
    }
    const fs::path folder = pattern, in = folder / "in.raw", out = folder / "out.raw";
    std::vector<int32_t> samples(input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        samples[i] =
            static_cast<int32_t>(std::clamp(std::lrint(input[i] * kSampleScale), -2147483647L, 2147483647L));
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * 4));

    std::vector<std::string> arguments{"--raw", "1", "--rate", std::to_string(kStreamRate),
                                       "--in",  in,  "--out",  out};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(script);
    const ProgramRun run = runProgram(SPCPP_PROGRAM, arguments);
    result.exitCode = run.exitCode;
    result.messages = run.out + run.errors;

    const std::string bytes = slurp(out);
    std::vector<int32_t> written(bytes.size() / 4);
    std::memcpy(written.data(), bytes.data(), written.size() * 4);
    for (const int32_t v : written) result.out.push_back(v / kSampleScale);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return result;
}

}  // namespace zq_test
