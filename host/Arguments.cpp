#include "host/Arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "qorv/app/Application.h"
#include "qorv/app/EditorLayout.h"

namespace qorv::host {

namespace {

// A finite decimal number and nothing after it.
bool parseNumber(const std::string& text, double& number) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod reports overflow through errno but never clears it, so a value left by an earlier
    // call would refuse a good number. "1e999" fails this way, "12x" because `end` stops at the x,
    // and "inf" or "nan" because they are read whole but are not finite.
    errno = 0;
    number = std::strtod(begin, &end);
    return !text.empty() && end != begin && *end == '\0' && errno == 0 && std::isfinite(number);
}

bool parseKnobUnits(const std::string& text, EffectSettings& settings, std::string& error) {
    double units = 0.0;
    if (!parseNumber(text, units)) {
        error = "--frequency wants a number of knob units, not '" + text + "'";
        return false;
    }
    // Compared as a double, before the narrowing to float. The message spells the bounds out, so
    // it has to follow any change of the layout constants.
    if (units < layout::kKnobMin || units > layout::kKnobMax) {
        error = "--frequency " + text + " is outside the knob's range 20 to 20000";
        return false;
    }
    settings.knobUnits = static_cast<float>(units);
    return true;
}

// A mode's number as --list shows it: decimal digits only, so that "0x10" or "1e1" is no 16 or 10.
bool parseModeNumber(const std::string& text, int& number) {
    constexpr int kHighest = 4096;
    if (text.empty() || text.size() > 9) return false;  // nine digits cannot overflow
    number = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') return false;
        number = number * 10 + (digit - '0');
    }
    return number >= 1 && number <= kHighest;
}

// The knob goes where the application's square law comes closest to the cutoff asked for.
bool parseCutoff(const std::string& text, EffectSettings& settings, std::string& error) {
    double hertz = 0.0;
    if (!parseNumber(text, hertz)) {
        error = "--cutoff wants a frequency in Hz, not '" + text + "'";
        return false;
    }
    // The limits are the law's own values at both ends of the travel, so a cutoff outside them is
    // refused before positionFor is asked.
    const double lowest = ZQ_Application::cutoffOf(layout::kKnobMin, layout::kKnobMin, layout::kKnobMax);
    const double highest = ZQ_Application::cutoffOf(layout::kKnobMax, layout::kKnobMin, layout::kKnobMax);
    if (hertz < lowest || hertz > highest) {
        error = "--cutoff " + text + " is outside the cutoff's range 20 to 20000 Hz";
        return false;
    }
    settings.knobUnits =
        ZQ_Application::positionFor(static_cast<float>(hertz), layout::kKnobMin, layout::kKnobMax);
    return true;
}

// "--name VALUE" or "--name=VALUE": the value, with `i` moved past it. False when `word` is not the
// option; `error` is `missing` when the value is.
bool optionValue(const std::string& word, const std::string& name, const char* missing, int count,
                 char** words, int& i, std::string& value, std::string& error) {
    // The "=" is part of the test: "--cutoff=500" gives "500", while "--cutoffs" is no match and
    // ends as an unknown option. "--cutoff=" gives an empty value, which parseNumber refuses.
    if (word.starts_with(name + "=")) {
        value = word.substr(name.size() + 1);
        return true;
    }
    if (word != name) return false;
    // A missing value still returns true, because the word was the option, so the caller must look
    // at `error` before using `value`. The next word is taken whatever it looks like: in "--cutoff
    // --off" the second word is the value, and it then fails as a number.
    if (i + 1 == count)
        error = missing;
    else
        value = words[++i];
    return true;
}

}  // namespace

bool parseArguments(int count, char** words, Command& command, std::string& error) {
    command = Command{};
    std::vector<std::string> files;
    bool render = false, demo = false, byUnits = false, byHertz = false, live = false, list = false;
    bool liveOnly = false;  // --driver or --mode was given
    for (int i = 0; i < count; ++i) {
        const std::string word = words[i];
        if (word == "--help" || word == "-h") {
            command.job = Command::Job::Help;
            return true;
        } else if (word == "--version") {
            command.job = Command::Job::Version;
            return true;
        } else if (word == "--render") {
            render = true;
        } else if (word == "--demo") {
            demo = true;
        } else if (word == "--live") {
            live = true;
        } else if (word == "--list") {
            list = true;
        } else if (std::string name; optionValue(word, "--driver", "--driver wants a driver's name after it",
                                                 count, words, i, name, error)) {
            if (!error.empty()) return false;
            // An empty name is no way to ask for the first driver: leaving --driver out is.
            if (name.empty()) {
                error = "--driver wants a driver's name as qorv --list shows it, not an empty one";
                return false;
            }
            command.driverName = name;
            liveOnly = true;
        } else if (optionValue(word, "--mode", "--mode wants a mode's number after it", count, words, i, name,
                               error)) {
            int number = 0;
            if (!error.empty()) return false;
            if (!parseModeNumber(name, number)) {
                error =
                    "--mode wants a mode's number as qorv --list shows it (1, 2, ...), not '" + name + "'";
                return false;
            }
            command.mode = number;
            liveOnly = true;
        } else if (word == "--off") {
            command.effect.off = true;
        } else if (std::string value;
                   optionValue(word, "--frequency", "--frequency wants a number of knob units after it",
                               count, words, i, value, error)) {
            if (!error.empty() || !parseKnobUnits(value, command.effect, error)) return false;
            byUnits = true;
        } else if (optionValue(word, "--cutoff", "--cutoff wants a frequency in Hz after it", count, words, i,
                               value, error)) {
            if (!error.empty() || !parseCutoff(value, command.effect, error)) return false;
            byHertz = true;
        } else if (word.size() > 1 && word[0] == '-') {
            error = "unknown option '" + word + "'";
            return false;
        } else {
            files.push_back(word);
        }
    }

    if (byUnits && byHertz) {
        error = "--frequency and --cutoff both set the knob; give one of them";
        return false;
    }
    if ((render && demo) || (live + list + render + demo > 1)) {
        error = "--render, --demo, --live and --list are different jobs; choose one";
        return false;
    }
    if (liveOnly && !live) {
        error = "--driver and --mode choose the audio of --live";
        return false;
    }
    if (list) {
        if (!files.empty() || byUnits || byHertz || command.effect.off) {
            error = "--list takes nothing else";
            return false;
        }
        command.job = Command::Job::List;
        return true;
    }
    if (live) {
        if (!files.empty()) {
            error = "--live takes no files";
            return false;
        }
        command.job = Command::Job::Live;
        return true;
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
    if (!demo) {
        // The window starts the effect as it comes; its editor sets it from there.
        if (byUnits || byHertz || command.effect.off) {
            error =
                "--cutoff, --frequency and --off set the effect of a job: give --demo, --render or --live "
                "too";
            return false;
        }
        command.job = Command::Job::Window;
        return true;
    }
    command.job = Command::Job::Demo;
    if (!files.empty()) command.folder = files[0];
    return true;
}

const char kSharedOptionsHelp[] =
    "  --mode N           the driver's mode N, as --list numbers them (default 1).\n"
    "  --list             list the audio drivers with their modes and input channels.\n"
    "  --cutoff HZ        the cutoff in Hz, 20 to 20000: the knob goes to the position whose\n"
    "                     cutoff comes closest, and the cutoff used is printed.\n"
    "  --frequency UNITS  the cutoff knob, 20 to 20000 units (default 1500, about 130 Hz);\n"
    "                     the cutoff in Hz grows with the square of the knob's travel.\n"
    "  --off              switch the effect off: the sound passes unchanged.\n"
    "  --version          show the program's version.\n"
    "  --help             show this text.\n";

}  // namespace qorv::host
