// The console's command line: script files, and the options that run a sound stream through the pipe
// the scripts build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct StreamOptions {
    static constexpr int32_t kMaxChannels = 1024;

    bool help = false;
    bool version = false;
    std::vector<std::string> scripts;  // none: standard input
    std::string in, out;               // empty when not given
    int32_t rawChannels = 0;           // --raw: the input's channels; 0 for sound files
    int32_t rate = 0;                  // --rate in Hz; 0 when not given
    int64_t frames = -1;               // --frames; -1 when not given
    int64_t tailFrames = 0;            // --tail, in frames at the stream's rate (known once it is)
    double tailSeconds = 0;

    // Whether a sound stream runs after the scripts, rather than the scripts alone.
    bool streaming() const { return !in.empty() || !out.empty() || frames >= 0; }
};

// Reads argv[1..]; false with `error` set (one line, no prefix) for a command line that cannot run.
bool parseStreamOptions(int argc, char** argv, StreamOptions& options, std::string& error);

extern const char kSpcppUsage[];
