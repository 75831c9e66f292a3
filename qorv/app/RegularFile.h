// Opening a preset for reading: only a regular file is read, since a pipe or a device would read as
// nothing, or never end. One file per platform.
#pragma once

#include <cstdio>

namespace qorv::presets {

// The regular file at `path` opened for binary reading, or null.
std::FILE* openRegular(const char* path);

}  // namespace qorv::presets
