// The plug-in file's second entry name: some hosts look up "main" rather than VSTPluginMain. C++ does
// not let a function be called main with this signature, so the symbol is named through the assembler.
#include "qorv/plugin/Entry.h"

extern "C" __attribute__((visibility("default"))) AEffect* qorvModuleMain(
    audioMasterCallback audioMaster) __asm__("main");

AEffect* qorvModuleMain(audioMasterCallback audioMaster) { return VSTPluginMain(audioMaster); }
