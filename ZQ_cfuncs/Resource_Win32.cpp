#include <windows.h>

#include <mutex>
#include <string>
#include <unordered_map>

#include "ZQ_cfuncs/ZQ_cfuncs.h"

namespace {

constexpr const char* kProc = "ZQ_resource";

HRSRC findData(const char* name) {
    // String names of resources compare without regard to case, so "bgnd" finds BGND.
    return FindResourceA(static_cast<HMODULE>(hInstance), name, "DATA");
}

// The bytes of a found resource, or null, reported when `report` asks for it.
const void* lockData(HRSRC found, bool report) {
    HGLOBAL loaded = LoadResource(static_cast<HMODULE>(hInstance), found);
    if (loaded == nullptr) {
        if (report)
            ZQ_error_func(__FILE__, __LINE__, kProc, __DATE__, __TIME__, ZQ_ERROR_RESOURCE_CANNOT_LOAD);
        return nullptr;
    }
    const void* bytes = LockResource(loaded);
    if (bytes == nullptr && report) {
        ZQ_error_func(__FILE__, __LINE__, kProc, __DATE__, __TIME__, ZQ_ERROR_RESOURCE_CANNOT_LOCK);
    }
    return bytes;
}

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

const void* ZQ_resource(const char* name) {
    HRSRC found = name != nullptr ? findData(name) : nullptr;
    if (found == nullptr) {
        ZQ_error_func(__FILE__, __LINE__, kProc, __DATE__, __TIME__, name != nullptr ? name : "(null)");
        return nullptr;
    }
    return lockData(found, true);
}

// The entries are made on first request and kept for the module's life, since callers keep the
// pointer; the resources themselves stay where the loader mapped them.
const ZQ_ResourceEntry* ZQ_resource_entry(const char* name) {
    if (name == nullptr) return nullptr;
    HRSRC found = findData(name);
    if (found == nullptr) return nullptr;
    const void* bytes = lockData(found, false);
    if (bytes == nullptr) return nullptr;

    std::string key(name);
    for (char& c : key) c = asciiUpper(c);
    static std::mutex guard;
    static std::unordered_map<std::string, ZQ_ResourceEntry> entries;
    std::lock_guard hold(guard);
    auto [it, added] = entries.try_emplace(key);
    if (added) {
        // The map's key lives as long as the entry, so it serves as the entry's name.
        it->second = {it->first.c_str(), static_cast<const unsigned char*>(bytes),
                      static_cast<std::size_t>(SizeofResource(static_cast<HMODULE>(hInstance), found))};
    }
    return &it->second;
}
