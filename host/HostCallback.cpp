#include "host/HostCallback.h"

#include <cstring>

namespace qorv::host {

intptr_t hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void* ptr, float) {
    switch (opcode) {
        case audioMasterVersion: return kVstVersion;
        case audioMasterIdle: return 0;
        case audioMasterGetVendorString:
            if (!ptr) return 0;
            // The effect hands a buffer of kVstMaxVendorStrLen bytes; the name fits with room to spare.
            std::memset(ptr, 0, kVstMaxVendorStrLen);
            std::memcpy(ptr, kHostVendor, sizeof kHostVendor);
            return 1;
        default: return 0;
    }
}

}  // namespace qorv::host
