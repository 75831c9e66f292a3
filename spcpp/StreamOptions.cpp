/*
 * Turns the command line into a StreamOptions, or into a one-line error and false, in which case
 * the options may be partly filled. One pass over the words stores values and script names and
 * checks each value by itself. The rules between options come after the loop, since the options
 * may stand in any order. The has... flags record that an option was given, whatever its value.
 */
#include "spcpp/StreamOptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "ZQ/Sound/Effect.h"

// parseStreamOptions does not take --png and --size, though they are described here: it answers
// them as unknown options.
const char kSpcppUsage[] =
    "usage: spcpp [FILE...]\n"
    "       spcpp [--in IN] [--out OUT] [--raw CHANNELS] [--rate HZ] [--frames N] [--tail SECONDS] FILE...\n"
    "       spcpp --png OUT.png --size WIDTH HEIGHT [FILE...]\n"
    "Runs one command per line from each FILE, or from standard input ('-' or none),\n"
    "and prints each command's answer. Exit status 0 when every command succeeded.\n"
    "\n"
    "With --in, --out or --frames, the pipe that the scripts made last then processes a stream:\n"
    "  --in IN          a sound file (any format libsndfile reads; '-' is standard input); its\n"
    "                   channels go to the buffers named \"in1\", \"in2\", ... (\"in\" is \"in1\"),\n"
    "                   clipped to [-1, 1], full scale 2^30\n"
    "  --out OUT        a 32-bit float WAV (RF64 beyond 4 GiB) of the buffers named \"out1\", \"out2\",\n"
    "                   ... (\"out\" is \"out1\"), not clipped; put in place only once complete; '-'\n"
    "                   is standard output, and the scripts' answers then go to standard error\n"
    "  --raw CHANNELS   IN and OUT hold headerless interleaved signed 32-bit little-endian samples,\n"
    "                   taken and written unchanged ('-' as above); CHANNELS is the input's;\n"
    "                   needs --rate\n"
    "  --rate HZ        the sample rate of raw input, or of --frames without input\n"
    "  --frames N       without --in: N frames of silence into the input buffers (needs --rate);\n"
    "                   with --in: at most N frames of the input\n"
    "  --tail SECONDS   that much more silence after the input, for echoes to die away\n"
    "Every effect of the pipe gets the rate as -clock first (one that cannot run at it ends the\n"
    "stream before anything is written); blocks are the pipe's block length.\n"
    "  --               ends the options: every later word is a FILE\n"
    "\n"
    "With --png and --size (first), the scripts run against a frame window named $window of that size,\n"
    "without a display, and what it shows is written to OUT.png once every command succeeded\n"
    "('-' is standard output, and the scripts' answers then go to standard error).\n"
    "\n"
    "  --version        show the program's version\n"
    "  --help           show this text\n";

namespace {

// Accepts a decimal number only if it fills the whole text and lies in the range, ends included;
// "48k" and an empty text are refused, and value is then left alone. errno is cleared first
// because strtoll sets it on overflow but does not reset it on success.
bool parseCount(const char* text, int64_t lowest, int64_t highest, int64_t& value) {
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    if (errno || end == text || *end || parsed < lowest || parsed > highest) return false;
    value = parsed;
    return true;
}

// One line about a value that an option cannot take.
std::string badValue(const char* option, const char* value, const char* wanted) {
    // For example: option --raw takes a channel count from 1 to 1024, not '0'.
    return std::string("option ") + option + " takes " + wanted + ", not '" + value + "'";
}

}  // namespace

bool parseStreamOptions(int argc, char** argv, StreamOptions& options, std::string& error) {
    bool hasRate = false, hasTail = false, hasRaw = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        // A lone "-" is a script name, standing for standard input. After "--" even a word such as
        // "-x" is a file.
        if (optionsEnded || word[0] != '-' || std::strcmp(word, "-") == 0) {
            options.scripts.push_back(word);
            continue;
        }
        if (std::strcmp(word, "--") == 0) {
            optionsEnded = true;
            continue;
        }
        // The loop goes on after --help and --version, so a bad option later on the line is still
        // an error.
        if (std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0) {
            options.help = true;
            continue;
        }
        if (std::strcmp(word, "--version") == 0) {
            options.version = true;
            continue;
        }
        // Checked before the value is fetched, so that an unknown option in last place is reported
        // as unknown and not as lacking a value.
        const bool known = std::strcmp(word, "--in") == 0 || std::strcmp(word, "--out") == 0 ||
                           std::strcmp(word, "--raw") == 0 || std::strcmp(word, "--rate") == 0 ||
                           std::strcmp(word, "--frames") == 0 || std::strcmp(word, "--tail") == 0;
        if (!known) {
            error = std::string("unknown option '") + word + "' (spcpp --help lists them)";
            return false;
        }
        if (i + 1 >= argc) {
            error = std::string("option ") + word + " needs a value";
            return false;
        }
        // The next word is the value whatever it looks like, which lets "--in -" work and brings
        // "--frames -5" to the range check. When an option is repeated, the last value stands.
        const char* value = argv[++i];
        int64_t number = 0;
        if (std::strcmp(word, "--in") == 0 || std::strcmp(word, "--out") == 0) {
            // An empty name is refused because the checks below, and the stream itself, read an
            // empty in or out as "not given".
            if (!*value) {
                error = std::string("option ") + word + " needs a file name";
                return false;
            }
            (word[2] == 'i' ? options.in : options.out) = value;
        } else if (std::strcmp(word, "--raw") == 0) {
            if (!parseCount(value, 1, StreamOptions::kMaxChannels, number)) {
                // The message spells out the limit, so it has to change together with
                // kMaxChannels; the same holds for --rate and kMaxClock.
                error = badValue(word, value, "a channel count from 1 to 1024");
                return false;
            }
            options.rawChannels = static_cast<int32_t>(number);
            hasRaw = true;
        } else if (std::strcmp(word, "--rate") == 0) {
            if (!parseCount(value, 1, ZQ_Effect::kMaxClock, number)) {
                error = badValue(word, value, "a whole number of hertz from 1 to 16777216");
                return false;
            }
            options.rate = static_cast<int32_t>(number);
            hasRate = true;
        } else if (std::strcmp(word, "--frames") == 0) {
            // Beyond any file: over three years at the highest rate.
            if (!parseCount(value, 0, int64_t{1} << 50, number)) {
                error = badValue(word, value, "a whole number of frames from 0 up");
                return false;
            }
            options.frames = number;
        } else {
            char* end = nullptr;
            // strtod also reads "nan", for which both range comparisons are false, so only
            // isfinite refuses it.
            const double seconds = std::strtod(value, &end);
            // A day of tail is more than any echo needs, and keeps the frame count far from overflow.
            if (end == value || *end || !std::isfinite(seconds) || seconds < 0 || seconds > 86400) {
                error = badValue(word, value, "a number of seconds from 0 to 86400");
                return false;
            }
            // Fractions are kept; the stream turns them into whole frames at its rate, so 0.5 at
            // 48000 Hz is 24000 frames.
            options.tailSeconds = seconds;
            hasTail = true;
        }
    }
    // Help and version skip the rules between options, so "--help --tail 1" is accepted.
    if (options.help || options.version) return true;

    if (!options.streaming()) {
        // The flags matter here: "--tail 0" without a stream is refused too, though its value
        // would change nothing.
        if (hasRaw || hasRate || hasTail) {
            error = "--raw, --rate and --tail need a stream: give --in, --out or --frames";
            return false;
        }
        return true;
    }
    // --raw is allowed without --in; it then only makes the output headerless, and its channel
    // count goes unused.
    if (hasRaw && !hasRate) {
        error = "--raw needs --rate: headerless samples carry no sample rate";
        return false;
    }
    // Refused even when the given rate would match the file's.
    if (!options.in.empty() && !hasRaw && hasRate) {
        error = "--rate is for raw input or --frames: the sound file '" + options.in + "' gives its own rate";
        return false;
    }
    if (options.in.empty() && !hasRate) {
        error = "a stream without --in needs --rate";
        return false;
    }
    // A negative count means that --frames was not given, as the parser takes only 0 and up.
    // Without input it is the length of the silence, so the stream would have no end to run to.
    if (options.in.empty() && options.frames < 0) {
        error = "a stream without --in needs --frames";
        return false;
    }
    // Standard input cannot hold the sound and the scripts at once.
    const bool scriptsFromInput =
        options.scripts.empty() ||
        std::find(options.scripts.begin(), options.scripts.end(), "-") != options.scripts.end();
    // "--in - a.txt" passes, while "--in -" alone and "--in - a.txt -" are refused, since having
    // no script also means reading commands from standard input.
    if (options.in == "-" && scriptsFromInput) {
        error = "--in - reads the sound from standard input, so the scripts must come from files";
        return false;
    }
    // With an error code, equivalent answers false instead of throwing when a file does not exist,
    // so a new output name passes. It catches two spellings of one file, such as "a.wav" and
    // "./a.wav"; the plain comparison before it settles equal names without asking the file
    // system.
    std::error_code unknown;
    if (!options.in.empty() && !options.out.empty() && options.in != "-" && options.out != "-" &&
        (options.in == options.out || std::filesystem::equivalent(options.in, options.out, unknown))) {
        error = "the output '" + options.out + "' would overwrite the input; choose another name";
        return false;
    }
    return true;
}
