#include "ZQ_cfuncs/ResourceTable.h"
#include "ZQ_cfuncs/ZQ_cfuncs.h"

// Weak, so that a module built without a resource folder still links; it then has no resources.
extern const ZQ_ResourceTable zq_module_resources __attribute__((weak));

namespace {

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Stored names are upper case already; only the asked-for name needs folding.
bool sameName(const char* stored, const char* asked) {
    for (; *stored != '\0' && *asked != '\0'; ++stored, ++asked) {
        if (*stored != asciiUpper(*asked)) return false;
    }
    return *stored == *asked;
}

}  // namespace

const ZQ_ResourceEntry* ZQ_resource_entry(const char* name) {
    if (name == nullptr || &zq_module_resources == nullptr) return nullptr;
    for (std::size_t i = 0; i < zq_module_resources.count; ++i) {
        const ZQ_ResourceEntry& entry = zq_module_resources.entries[i];
        if (sameName(entry.name, name)) return &entry;
    }
    return nullptr;
}

const void* ZQ_resource(const char* name) {
    const ZQ_ResourceEntry* entry = ZQ_resource_entry(name);
    if (entry == nullptr) {
        ZQ_error_func(__FILE__, __LINE__, "ZQ_resource", __DATE__, __TIME__,
                      name != nullptr ? name : "(null)");
        return nullptr;
    }
    // The table is read-only data of the module itself, mapped for as long as the module is, so there
    // is nothing to load or lock here and neither step can fail.
    return entry->data;
}
