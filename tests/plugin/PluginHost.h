// A small host of our own: it loads the built plug-in file as music hosts do (dlopen, then the entry
// VSTPluginMain with a callback of its own) and talks to the effect only through its record.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vst2/Abi.h"

namespace plugintest {

// What the plug-in asked of its host.
struct HostLog {
    std::atomic<int> versionRequests{0};
    std::atomic<int> otherRequests{0};
    std::atomic<int> lastOther{-1};
    std::atomic<intptr_t> versionAnswer{kVstVersion};
};

inline HostLog& hostLog() {
    static HostLog log;
    return log;
}

inline intptr_t hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    HostLog& log = hostLog();
    if (opcode == audioMasterVersion) {
        ++log.versionRequests;
        return log.versionAnswer;
    }
    ++log.otherRequests;
    log.lastOther = opcode;
    return 0;
}

using Entry = AEffect* (*)(audioMasterCallback);

// The plug-in file: the build's own, or the one QORV_PLUGIN_FILE names at run time (an installed copy,
// such as the package's). Loaded once per test program and never unloaded (hosts rarely do either).
inline const char* pluginFile() {
    const char* chosen = std::getenv("QORV_PLUGIN_FILE");
    return chosen && *chosen ? chosen : QORV_PLUGIN_FILE;
}

#if defined(_WIN32)
inline HMODULE library() {
    static HMODULE handle = LoadLibraryA(pluginFile());
    return handle;
}

inline Entry entry(const char* name = "VSTPluginMain") {
    HMODULE handle = library();
    return handle ? reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(handle, name))) : nullptr;
}

// Why the file did not load, for the failure message.
inline std::string loadError() { return "LoadLibraryA failed with error " + std::to_string(GetLastError()); }
#else
inline void* library() {
    static void* handle = dlopen(pluginFile(), RTLD_NOW | RTLD_LOCAL);
    return handle;
}

inline Entry entry(const char* name = "VSTPluginMain") {
    void* handle = library();
    return handle ? reinterpret_cast<Entry>(dlsym(handle, name)) : nullptr;
}

inline std::string loadError() {
    const char* error = dlerror();
    return error ? error : "";
}
#endif

// One effect from the entry, closed through the dispatcher as a host closes it.
class Plugin {
public:
    explicit Plugin(Entry from = entry()) : effect(from ? from(&hostCallback) : nullptr) {}
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;
    ~Plugin() { close(); }

    void close() {
        if (effect) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        effect = nullptr;
    }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    // A text request with a generous buffer filled with 'x', so that overlong writes show.
    std::string text(int32_t opcode, int32_t index = 0, std::size_t* written = nullptr) {
        char buffer[256];
        std::memset(buffer, 'x', sizeof buffer);
        dispatch(opcode, index, 0, buffer);
        if (written) {
            std::size_t last = sizeof buffer;
            while (last > 0 && buffer[last - 1] == 'x') --last;
            *written = last;
        }
        return std::string(buffer, strnlen(buffer, sizeof buffer));
    }

    void setParameter(int32_t index, float value) { effect->setParameter(effect, index, value); }
    float getParameter(int32_t index) { return effect->getParameter(effect, index); }

    // One host block of a mono input; the two outputs come back.
    void process(const std::vector<float>& input, std::vector<float>& left, std::vector<float>& right) {
        left.assign(input.size(), 0.0f);
        right.assign(input.size(), 0.0f);
        float* in[] = {const_cast<float*>(input.data())};
        float* out[] = {left.data(), right.data()};
        effect->processReplacing(effect, in, out, static_cast<int32_t>(input.size()));
    }

    AEffect* effect;
};

}  // namespace plugintest
