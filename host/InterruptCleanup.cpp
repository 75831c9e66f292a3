#include "host/InterruptCleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace qorv::host {

namespace {

// The handler may only read what is complete, so the path is published by a flag set after it.
char pendingPath[PATH_MAX];
std::atomic<bool> pending{false};

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void onInterrupt(int signal) {
    if (pending.load()) unlink(pendingPath);
    // End as the signal would have ended us, so the caller sees the real cause.
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void installOnce() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = &onInterrupt;
        sigemptyset(&action.sa_mask);
        for (int s : kSignals) sigaction(s, &action, nullptr);
        return true;
    }();
    (void)installed;
}

}  // namespace

void removeIfInterrupted(const char* path) {
    installOnce();
    pending = false;
    if (std::strlen(path) >= sizeof pendingPath) return;
    std::strcpy(pendingPath, path);
    pending = true;
}

void keepIfInterrupted() { pending = false; }

}  // namespace qorv::host
