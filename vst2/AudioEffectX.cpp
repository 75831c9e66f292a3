#include "vst2/AudioEffectX.h"

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    char* const text = static_cast<char*>(ptr);
    switch (opcode) {
        // Every index is handed on: an effect with fewer programs than a host asks for still names one.
        case effGetProgramNameIndexed:
            return text ? getProgramNameIndexed(static_cast<int32_t>(value), index, text) : 0;
        case effGetPlugCategory: return getPlugCategory();
        case effGetEffectName: return text ? getEffectName(text) : 0;
        case effGetVendorString: return text ? getVendorString(text) : 0;
        case effGetProductString: return text ? getProductString(text) : 0;
        case effGetVendorVersion: return getVendorVersion();
        case effGetVstVersion: return kVstVersion;
        default: return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}
