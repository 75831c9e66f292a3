#include <dlfcn.h>

#include "ZQ_cfuncs/ZQ_cfuncs.h"

void* hInstance = nullptr;

namespace {

// Runs before the module's ordinary static initialisers, so they may already use hInstance. The
// address asked about is this function's own, which lies in whichever module this code is linked into.
__attribute__((constructor(101))) void findModuleBase() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&findModuleBase), &info) != 0) hInstance = info.dli_fbase;
}

}  // namespace

// Everything is set up by the loader and static initialisation before any entry point can run, so
// there is nothing left to do here; the call is kept for programs that make it first.
void ZQ_initall() {}
