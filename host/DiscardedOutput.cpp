/*
 * Swaps the process's standard error descriptor for the null device during an object's lifetime,
 * and keeps a duplicate to restore it from.
 */
#include "host/DiscardedOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace qorv::host {

namespace {
#if defined(_WIN32)
constexpr char kNullDevice[] = "NUL";
#else
constexpr char kNullDevice[] = "/dev/null";
#endif
}  // namespace

DiscardedOutput::DiscardedOutput() {
    std::fflush(stderr);
    saved = dup(STDERR_FILENO);
    const int null = open(kNullDevice, O_WRONLY);
    redirected = saved >= 0 && null >= 0 && dup2(null, STDERR_FILENO) >= 0;
    if (null >= 0) close(null);
}

DiscardedOutput::~DiscardedOutput() {
    if (redirected) {
        // Push out buffered text while the descriptor still leads to the null device.
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
    }
    if (saved >= 0) close(saved);
}

}  // namespace qorv::host
