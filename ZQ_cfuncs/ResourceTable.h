// The module's resource table: zq_embed_resources generates its definition from the resource folder
// into every executable or shared object that has resources; Resource.cpp only reads it.
#pragma once

#include <cstddef>

#include "ZQ_cfuncs/ZQ_cfuncs.h"

struct ZQ_ResourceTable {
    const ZQ_ResourceEntry* entries;  // sorted by name
    std::size_t count;
};

// Hidden, so that a plug-in finds its own table and never that of the host that loaded it.
extern const ZQ_ResourceTable zq_module_resources __attribute__((visibility("hidden")));
