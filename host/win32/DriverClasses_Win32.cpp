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

// Neither ASIO nor the wave devices tell the host of lost blocks.
long driverXruns(ZQ_Rts*) { return 0; }

}  // namespace qorv::host
