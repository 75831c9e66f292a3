// What ends qorv --live: SIGINT or SIGTERM on Linux; Ctrl+C, Ctrl+Break or closing the console on
// Windows. The requests are taken from the moment one of these is made, so it must be made before any
// driver starts a thread of its own.
#pragma once

#include <chrono>

namespace qorv::host {

class StopRequest {
public:
    StopRequest();
    ~StopRequest();
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    // True when a stop was asked for, now or within `patience`.
    bool arrivesWithin(std::chrono::milliseconds patience);
    // The owner has shut down; a console that is closing may now end the process.
    void finished();

    // What Ctrl+C does, for callers of the program's own (a test that runs the live mode on a thread).
    static void request();

private:
    struct Saved;
    Saved* saved;
};

}  // namespace qorv::host
