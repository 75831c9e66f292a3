// The Windows side: a console control handler raises an event that the live mode waits on. When the
// console is closing, Windows ends the process as soon as the handler returns, so the handler waits
// (a few seconds at most) until the host has shut down.
#include <windows.h>

#include "host/standalone/StopRequest.h"

namespace qorv::host {

namespace {
HANDLE stopEvent = nullptr;
HANDLE doneEvent = nullptr;
constexpr DWORD kShutdownPatience = 5000;

BOOL WINAPI onConsoleControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT: StopRequest::request(); return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            StopRequest::request();
            if (doneEvent) WaitForSingleObject(doneEvent, kShutdownPatience);
            return TRUE;
        default: return FALSE;
    }
}
}  // namespace

struct StopRequest::Saved {};

StopRequest::StopRequest() : saved(nullptr) {
    stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    doneEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

StopRequest::~StopRequest() {
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
    finished();
    CloseHandle(stopEvent);
    stopEvent = nullptr;
    CloseHandle(doneEvent);
    doneEvent = nullptr;
}

bool StopRequest::arrivesWithin(std::chrono::milliseconds patience) {
    return !stopEvent || WaitForSingleObject(stopEvent, static_cast<DWORD>(patience.count())) != WAIT_TIMEOUT;
}

void StopRequest::finished() {
    if (doneEvent) SetEvent(doneEvent);
}

void StopRequest::request() {
    if (stopEvent) SetEvent(stopEvent);
}

}  // namespace qorv::host
