// The platform's pieces of the host on Windows: every installed ASIO driver first, then the wave
// devices, in the Audio menu as in the registry.
#include "ZQ/Rts/Asio.h"
#include "ZQ/Rts/Win32.h"
#include "host/standalone/StandaloneHost.h"

namespace qorv::host {

const char kEntryProcedure[] = "WinMain";

const std::vector<DriverClass>& standardDriverClasses() {
    static const std::vector<DriverClass> classes{
        {&ZQ_Rts_Asio::classInit, &ZQ_Rts_Asio::classExit},
        {&ZQ_Rts_Win32::classInit, &ZQ_Rts_Win32::classExit},
    };
    return classes;
}

// ASIO drivers tell the host of no lost blocks; the wave driver counts the blocks it had to drop.
long driverXruns(ZQ_Rts* driver) {
    if (auto* wave = dynamic_cast<ZQ_Rts_Win32*>(driver)) return wave->droppedBlocks();
    return 0;
}

// Neither ASIO nor the wave devices tell the host that they went away.
bool driverLost(ZQ_Rts*) { return false; }

}  // namespace qorv::host
