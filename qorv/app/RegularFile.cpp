#include "qorv/app/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qorv::presets {

// Opened without waiting, so that a pipe with no writer is seen for what it is rather than waited on.
std::FILE* openRegular(const char* path) {
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return nullptr;
    struct stat status {};
    std::FILE* file = nullptr;
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) file = fdopen(descriptor, "rb");
    if (!file) close(descriptor);
    return file;
}

}  // namespace qorv::presets
