// The demonstration job: the built-in signal through the effect, written to a folder as two WAV
// files, with a few lines on what the filter did to the rumble and to the voice.
#pragma once

#include <filesystem>
#include <string>

#include "host/Arguments.h"

namespace qorv::host {

// `folder` empty makes a fresh one under $TMPDIR or /tmp. Prints its report to standard output.
bool runDemo(const std::filesystem::path& folder, const EffectSettings& settings, std::string& error);

}  // namespace qorv::host
