// The driver classes the program offers on Windows, in the order their drivers appear in the Audio
// menu. None is built yet, so the program runs without audio and says so.
#include "host/standalone/StandaloneHost.h"

namespace qorv::host {

const std::vector<DriverClass>& standardDriverClasses() {
    static const std::vector<DriverClass> classes;
    return classes;
}

}  // namespace qorv::host
