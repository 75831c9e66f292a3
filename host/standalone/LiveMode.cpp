/*
 * Runs the stand-alone host from a terminal, or lists what it could run on. A live run loads the
 * drivers, selects driver and mode through the host's commands, adds one instance of the effect
 * and applies the requested settings. It then prints the levels about once a second until a signal
 * arrives or the driver is lost, and shuts the host down. The listing works on the driver classes
 * directly, without a host, but keeps to the host's limits so that its numbers fit a live run.
 */
#include "host/standalone/LiveMode.h"

#include <cmath>

#include "host/DiscardedOutput.h"
#include "host/KnobScale.h"
#include "host/Plugin.h"
#include "host/standalone/StopRequest.h"
#include "qorv/app/Application.h"
#include "qorv/app/EditorLayout.h"

namespace qorv::host {

namespace {

constexpr int kStopped = 0, kNoAudio = 1, kWrongChoice = 2;

// Full scale is 1.0, so a peak of 1.0 prints 0.0 and 0.5 prints -6.0. Zero has no logarithm and
// gets a text of the same width, which keeps the columns in line.
void printLevel(std::FILE* out, const char* label, float peak) {
    if (peak > 0.0f)
        std::fprintf(out, "%s %6.1f dBFS", label, 20.0 * std::log10(static_cast<double>(peak)));
    else
        std::fprintf(out, "%s   -inf dBFS", label);
}

// Names are compared exactly; of two drivers with the same name the first is taken.
int indexOfDriver(const StandaloneHost& host, const std::string& name) {
    for (int i = 0; i < host.driverCount(); ++i)
        if (name == host.driver(i)->name) return i;
    return -1;
}

}  // namespace

int runLive(const LiveSettings& settings, std::FILE* out, HostSetup setup) {
    StopRequest stop;
    SilentMenuBar menus;
    // The host is declared after the menus it refers to, so it is destroyed before them. A window
    // of 0 makes it skip opening editors.
    StandaloneHost host(menus, 0, std::move(setup));
    host.setMetering(true);
    host.loadDrivers();
    int status = kStopped;
    // Without a name this is 0 even when there are no drivers, so the count has to be tested first
    // below.
    const int driver = settings.driverName.empty() ? 0 : indexOfDriver(host, settings.driverName);
    if (host.driverCount() == 0) {
        std::fputs("qorv: no audio driver to run on\n", stderr);
        status = kNoAudio;
    } else if (driver < 0) {
        std::fprintf(stderr, "qorv: no audio driver is named '%s' (qorv --list shows them)\n",
                     settings.driverName.c_str());
        status = kWrongChoice;
    } else {
        host.command(StandaloneHost::kSelectDriver + static_cast<uint32_t>(driver));
        // Commands return nothing; whether one worked is read back from the host's state, here and
        // for the mode below.
        if (host.currentDriverIndex() != driver) {
            // Its own report and the host's have said why.
            std::fprintf(stderr, "qorv: audio driver '%s' could not be started\n", host.driver(driver)->name);
            status = kNoAudio;
        } else if (host.modeCount() == 0) {
            // The host's report has said why; a run without a mode would only print silence.
            std::fprintf(stderr, "qorv: driver '%s' has no usable mode, so no audio can flow\n",
                         host.driver(driver)->name);
            status = kNoAudio;
        } else if (settings.mode && (*settings.mode < 1 || *settings.mode > host.modeCount())) {
            std::fprintf(stderr, "qorv: driver '%s' has no mode %d; it has %d (qorv --list shows them)\n",
                         host.driver(driver)->name, *settings.mode, host.modeCount());
            // Selecting the driver has already opened its first mode, so only a higher number
            // needs a command: mode 3 is index 2.
            status = kWrongChoice;
        } else if (settings.mode && *settings.mode > 1) {
            host.command(StandaloneHost::kSelectMode + static_cast<uint32_t>(*settings.mode - 1));
        }
        // A mode that failed to open leaves the index at -1, whether it was the first or the
        // requested one.
        if (status == kStopped && host.currentModeIndex() < 0) {
            std::fprintf(stderr, "qorv: no mode of driver '%s' could be opened, so no audio can flow\n",
                         host.driver(driver)->name);
            status = kNoAudio;
        }
    }
    if (status != kStopped) {
        host.shutDown();
        return status;
    }

    // Added after the driver and mode are in place, so that the instance gets the sample rate and
    // the first input at once.
    host.command(StandaloneHost::kAdd);
    // If the effect could not be made the run still goes on, and the audio callback writes
    // silence.
    if (host.instanceCount() > 0) {
        if (settings.effect.knobUnits)
            host.setInstanceParameter(0, Plugin::kCutoffParameter,
                                      knobToParameter(*settings.effect.knobUnits));
        if (settings.effect.off) host.setInstanceParameter(0, Plugin::kSwitchParameter, 0.0f);
    }

    ZQ_Rts* chosen = host.driver(host.currentDriverIndex());
    std::fprintf(out, "Driver: %s\n", chosen->name);
    std::fprintf(out, "Mode %d: %s, %d frames a block\n", host.currentModeIndex() + 1, chosen->current->name,
                 chosen->current->block);
    // The values are read back from the effect, so the line shows what it holds and not what was
    // asked for.
    if (host.instanceCount() > 0) {
        AEffect* effect = host.instanceEffect(0);
        const float units = parameterToKnob(effect->getParameter(effect, Plugin::kCutoffParameter));
        const bool on = effect->getParameter(effect, Plugin::kSwitchParameter) >= 0.5f;
        std::fprintf(out, "Effect: %s, input %s, cutoff %.1f Hz (knob %.1f units)%s\n", host.instanceName(0),
                     host.instanceInput(0) >= 0 ? "connected" : "unconnected",
                     ZQ_Application::cutoffOf(units, layout::kKnobMin, layout::kKnobMax), units,
                     on ? "" : ", switched off");
    }
    std::fputs("Ctrl+C stops.\n", out);
    // Flushed by hand, as is each line of levels, because output to a pipe or file would otherwise
    // sit in the buffer.
    std::fflush(out);

    // The wait for a signal is also the clock: it times out after a second for the next line, and
    // a signal ends it early.
    while (!stop.arrivesWithin(std::chrono::seconds(1))) {
        // No audio comes any more: said once, and the program ends rather than print silence for ever.
        if (host.checkDriver()) {
            std::fprintf(stderr, "qorv: audio driver '%s' stopped: its server went away\n", chosen->name);
            status = kNoAudio;
            break;
        }
        // Taking the peaks resets them, so a line covers the time since the one before.
        const StandaloneHost::Peaks peaks = host.takePeaks();
        printLevel(out, "in", peaks.input);
        printLevel(out, "   out", peaks.output);
        std::fprintf(out, "   xruns %ld\n", driverXruns(chosen));
        std::fflush(out);
    }
    // The driver stops before the instances go; no driver thread outlives this. The effect's own
    // closing lines stay off the terminal.
    {
        DiscardedOutput discarded;
        host.shutDown();
    }
    stop.finished();
    if (status == kStopped) std::fputs("Stopped.\n", out);
    return status;
}

// The classes fill the global list of drivers that is walked below, so they are initialised first
// and exited last. They get no callback because no stream is started.
int listDrivers(std::FILE* out, const std::vector<DriverClass>& classes) {
    for (const DriverClass& driverClass : classes) driverClass.classInit(nullptr);
    int shown = 0;
    for (ZQ_Chain_Item* item = ZQ_Rts_instances.head.next;
         item != &ZQ_Rts_instances.tail && shown < StandaloneHost::kMaxDrivers; item = item->next, ++shown) {
        auto* driver = static_cast<ZQ_Rts*>(item->owner);
        std::fprintf(out, "%s\n", driver->name);
        if (ZQ_result result = driver->init(); result != ZQ_OK) {
            std::fprintf(out, "  cannot be opened: %s\n", result);
            // A driver whose init() failed is exited too.
            driver->exit();
            continue;
        }
        int number = 0;
        // Numbers start at 1, as the live mode expects them. Modes past kMaxModes are left out
        // because the host would not take them either.
        driver->modes.forEach<ZQ_Rts::Mode>([&](ZQ_Rts::Mode* mode) {
            if (number < StandaloneHost::kMaxModes)
                std::fprintf(out, "  mode %d: %s, %d frames a block\n", ++number, mode->name, mode->block);
        });
        if (number == 0) std::fputs("  no mode\n", out);
        int input = 0;
        driver->inputs.forEach<ZQ_Rts::Chan>([&](ZQ_Rts::Chan* chan) {
            if (input < StandaloneHost::kMaxInputs)
                std::fprintf(out, "  input %d: %s\n", ++input, chan->name);
        });
        if (input == 0) std::fputs("  no input\n", out);
        driver->exit();
    }
    if (shown == 0) std::fputs("No audio drivers found\n", out);
    for (const DriverClass& driverClass : classes) driverClass.classExit();
    return 0;
}

}  // namespace qorv::host
