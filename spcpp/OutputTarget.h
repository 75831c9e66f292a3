// What the console's outputs (the stream mode's sound, the picture mode's PNG) know alike of the path
// they write to.
#pragma once

#include <string>

// True when `path` is where standard output goes (/dev/stdout, or the file it is redirected to): the
// scripts' answers must then go elsewhere.
bool isStandardOutput(const char* path);

// Why an output file could not be opened or written, from its errno: a folder is named as such.
std::string describeWriteError(int error);
