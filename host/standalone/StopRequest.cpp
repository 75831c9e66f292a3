// The POSIX side: SIGINT and SIGTERM are blocked in the thread that makes the request object, so the
// driver threads it starts inherit the mask, and are taken by sigtimedwait alone.
#include "host/standalone/StopRequest.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <ctime>

namespace qorv::host {

namespace {
// The thread that waits, for request(): a signal sent to it is one that it has blocked and takes.
pthread_t waiter;
std::atomic<bool> waiting{false};
}  // namespace

struct StopRequest::Saved {
    sigset_t stops, previous;
};

StopRequest::StopRequest() : saved(new Saved) {
    sigemptyset(&saved->stops);
    sigaddset(&saved->stops, SIGINT);
    sigaddset(&saved->stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &saved->stops, &saved->previous);
    waiter = pthread_self();
    waiting.store(true);
}

StopRequest::~StopRequest() {
    waiting.store(false);
    pthread_sigmask(SIG_SETMASK, &saved->previous, nullptr);
    delete saved;
}

bool StopRequest::arrivesWithin(std::chrono::milliseconds patience) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(patience);
    const timespec wait{static_cast<time_t>(seconds.count()),
                        static_cast<long>(std::chrono::nanoseconds(patience - seconds).count())};
    const int taken = sigtimedwait(&saved->stops, nullptr, &wait);
    if (taken == SIGINT || taken == SIGTERM) return true;
    // EAGAIN: the time passed; EINTR: another signal's handler ran. Anything else would repeat at once.
    return taken < 0 && errno != EAGAIN && errno != EINTR;
}

void StopRequest::finished() {}

void StopRequest::request() {
    if (waiting.load()) pthread_kill(waiter, SIGTERM);
}

}  // namespace qorv::host
