// qorv --live: the stand-alone host without a window, until SIGINT or SIGTERM, with one line of levels
// a second; and qorv --list: the drivers with their modes and input channels.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "host/Arguments.h"
#include "host/standalone/StandaloneHost.h"

namespace qorv::host {

struct LiveSettings {
    std::string driverName;   // empty: the first driver
    std::optional<int> mode;  // counted from 1, as --list numbers them; none: the first
    EffectSettings effect;
};

// Exit status 0 after a signal ended it, 1 with no driver or no mode to run on or when the driver's
// server went away, 2 for an unknown driver or mode.
int runLive(const LiveSettings& settings, std::FILE* out, HostSetup setup = {});

// Initialises and exits each driver in menu order; no stream is started. Exit status 0.
int listDrivers(std::FILE* out, const std::vector<DriverClass>& classes = standardDriverClasses());

}  // namespace qorv::host
