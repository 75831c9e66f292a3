#include "qorv/plugin/Entry.h"

#include <mutex>
#include <new>

#include "qorv/plugin/MainVst.h"

AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    // Effects are built by commands through the one pipe being built, so two hosts' threads never
    // build at the same time.
    static std::mutex building;
    std::lock_guard hold(building);
    try {
        auto* effect = new (std::nothrow) ZQ_Main_Vst(audioMaster);
        return effect ? effect->getAeffect() : nullptr;
    } catch (...) {
        return nullptr;
    }
}
