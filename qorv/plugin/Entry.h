// The plug-in's entry: hosts call it with their callback and get the effect's record, or null when the
// host does not answer the version request or the effect could not be made.
#pragma once

#include "vst2/Abi.h"

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster);
