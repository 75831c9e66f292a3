// The command line: which job to run, on which files, with which settings of the effect.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace qorv::host {

// How the effect is set before any sound goes through it.
struct EffectSettings {
    std::optional<float> knobUnits;  // the cutoff knob, 20..20000; none keeps the effect's own start
    bool off = false;                // the switch; the effect starts on
};

struct Command {
    enum class Job { Window, Demo, Render, Help, Version, Live, List };
    Job job = Job::Window;
    std::filesystem::path input, output;  // for Render
    std::filesystem::path folder;         // for Demo; empty makes a fresh one
    EffectSettings effect;
    std::string driverName;   // for Live: --driver; empty takes the first
    std::optional<int> mode;  // for Live: --mode, counted from 1
};

// Fills `command` from the words after the program's name, or explains in `error` what is wrong.
bool parseArguments(int count, char** words, Command& command, std::string& error);

// The platform's --help; both end their option list with these lines, the options every build has.
void printUsage(std::FILE* to);
extern const char kSharedOptionsHelp[];

}  // namespace qorv::host
