// The platform's pieces of the host on Linux: its driver classes, in the order their drivers appear in
// the Audio menu, and what the live mode's report asks of them.
#include "ZQ/Rts/Alsa.h"
#include "ZQ/Rts/Jack.h"
#include "host/standalone/StandaloneHost.h"

namespace qorv::host {

const char kEntryProcedure[] = "main";

// JACK plays the part of the installed low-latency drivers, which come before the system's own.
const std::vector<DriverClass>& standardDriverClasses() {
    static const std::vector<DriverClass> classes{
        {&ZQ_Rts_Jack::classInit, &ZQ_Rts_Jack::classExit},
        {&ZQ_Rts_Alsa::classInit, &ZQ_Rts_Alsa::classExit},
    };
    return classes;
}

long driverXruns(ZQ_Rts* driver) {
    if (auto* jack = dynamic_cast<ZQ_Rts_Jack*>(driver)) return jack->xrunCount();
    if (auto* alsa = dynamic_cast<ZQ_Rts_Alsa*>(driver)) return alsa->xruns();
    return 0;
}

bool driverLost(ZQ_Rts* driver) {
    auto* jack = dynamic_cast<ZQ_Rts_Jack*>(driver);
    return jack != nullptr && jack->isLost();
}

}  // namespace qorv::host
