// The driver classes the program offers, in the order their drivers appear in the Audio menu.
#include "ZQ/Rts/Alsa.h"
#include "ZQ/Rts/Jack.h"
#include "host/standalone/StandaloneHost.h"

namespace qorv::host {

// JACK plays the part of the installed low-latency drivers, which come before the system's own.
const std::vector<DriverClass>& standardDriverClasses() {
    static const std::vector<DriverClass> classes{
        {&ZQ_Rts_Jack::classInit, &ZQ_Rts_Jack::classExit},
        {&ZQ_Rts_Alsa::classInit, &ZQ_Rts_Alsa::classExit},
    };
    return classes;
}

}  // namespace qorv::host
