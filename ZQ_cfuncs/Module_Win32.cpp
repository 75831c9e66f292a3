#include <windows.h>

#include "ZQ_cfuncs/ZQ_cfuncs.h"

// The linker's symbol for the start of the image this code is linked into, the DLL or the executable.
extern "C" IMAGE_DOS_HEADER __ImageBase;

// Right from the start, since the runtime runs the static initialisers before it calls DllMain and
// some of them may ask already.
void* hInstance = &__ImageBase;

// The DLL's entry point, called by the loader before any export can be reached (executables never call
// it). The thread notifications stay on: the statically linked run time has thread-local state.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) hInstance = module;
    return TRUE;
}

// Everything is set up by the loader and static initialisation before any entry point can run.
void ZQ_initall() {}
