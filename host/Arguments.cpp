#include "host/Arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "qorv/app/EditorLayout.h"

namespace qorv::host {

namespace {

bool parseKnobUnits(const std::string& text, EffectSettings& settings, std::string& error) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double units = std::strtod(begin, &end);
    const bool numeric = !text.empty() && end != begin && *end == '\0' && errno == 0 && std::isfinite(units);
    if (!numeric) {
        error = "--frequency wants a number of knob units, not '" + text + "'";
        return false;
    }
    if (units < layout::kKnobMin || units > layout::kKnobMax) {
        error = "--frequency " + text + " is outside the knob's range 20 to 20000";
        return false;
    }
    settings.knobUnits = static_cast<float>(units);
    return true;
}

}  // namespace

bool parseArguments(int count, char** words, Command& command, std::string& error) {
    command = Command{};
    std::vector<std::string> files;
    bool render = false, demo = false;
    for (int i = 0; i < count; ++i) {
        const std::string word = words[i];
        if (word == "--help" || word == "-h") {
            command.job = Command::Job::Help;
            return true;
        } else if (word == "--render") {
            render = true;
        } else if (word == "--demo") {
            demo = true;
        } else if (word == "--off") {
            command.effect.off = true;
        } else if (word == "--frequency") {
            if (i + 1 == count) {
                error = "--frequency wants a number of knob units after it";
                return false;
            }
            if (!parseKnobUnits(words[++i], command.effect, error)) return false;
        } else if (word.starts_with("--frequency=")) {
            if (!parseKnobUnits(word.substr(std::string_view("--frequency=").size()), command.effect, error))
                return false;
        } else if (word.size() > 1 && word[0] == '-') {
            error = "unknown option '" + word + "'";
            return false;
        } else {
            files.push_back(word);
        }
    }

    if (render && demo) {
        error = "--render and --demo are two different jobs; choose one";
        return false;
    }
    if (render) {
        if (files.size() != 2) {
            error = "--render wants an input and an output file";
            return false;
        }
        command.job = Command::Job::Render;
        command.input = files[0];
        command.output = files[1];
        return true;
    }
    if (files.size() > (demo ? 1u : 0u)) {
        error = demo ? "--demo takes at most one folder" : "files need --render in front of them";
        return false;
    }
    command.job = Command::Job::Demo;
    if (!files.empty()) command.folder = files[0];
    return true;
}

void printUsage(std::FILE* to) {
    std::fputs(
        "Usage: qorv [--demo [FOLDER]] [--frequency UNITS] [--off]\n"
        "       qorv --render IN OUT [--frequency UNITS] [--off]\n"
        "\n"
        "QORV is a first-order high-pass filter. This program runs it offline.\n"
        "\n"
        "  --demo [FOLDER]    filter a built-in signal (a 40 Hz rumble under a voice band) and\n"
        "                     show the levels before and after; writes demo-input.wav and\n"
        "                     demo-output.wav to FOLDER, or to a fresh folder in $TMPDIR or /tmp.\n"
        "                     This is also what qorv does without arguments.\n"
        "  --render IN OUT    filter the sound file IN (any format libsndfile reads) into the\n"
        "                     stereo WAV file OUT, at IN's rate and sample width (24-bit where\n"
        "                     IN is neither 16-, 24-, 32-bit PCM nor float). The effect has one\n"
        "                     input: a file with several channels is mixed down to their average.\n"
        "                     OUT is replaced only when the whole file has been written.\n"
        "  --frequency UNITS  the cutoff knob, 20 to 20000 units (default 1500, about 130 Hz);\n"
        "                     the cutoff in Hz grows with the square of the knob's travel.\n"
        "  --off              switch the effect off: the sound passes unchanged.\n"
        "  --help             show this text.\n"
        "\n"
        "Exit status: 0 done, 1 a file could not be read or written, 2 a wrong command line.\n",
        to);
}

}  // namespace qorv::host
