// Ctrl-C, Ctrl-Break, and the console window closing (or the user logging
// off, or the system shutting down) reach a console program as control
// events on a thread of their own.
#include <windows.h>

#include <csignal>

#include "flasher/stop_requests.h"

namespace flasher {

namespace {

// Windows ends the program once the handler of a closing console returns, and
// at the latest five seconds after the event; the answer waits for the run's
// end a little less than that.
constexpr DWORD kClosingWait = 4500;

std::atomic<int>* stopRequest = nullptr;
HANDLE ended = nullptr;

int signalFor(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
            return SIGINT;
        case CTRL_BREAK_EVENT:
            return SIGBREAK;
        default:
            return SIGTERM;
    }
}

BOOL WINAPI onControlEvent(DWORD event) {
    stopRequest->store(signalFor(event));
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        WaitForSingleObject(ended, kClosingWait);
    }
    return TRUE;  // handled: the program ends on its own, after stand-by
}

}  // namespace

void stopOnEndRequests(std::atomic<int>& stop) {
    stopRequest = &stop;
    ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onControlEvent, TRUE);
}

void runEnded() {
    if (ended != nullptr) {
        SetEvent(ended);
    }
}

bool standardOutputIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != FALSE;
}

}  // namespace flasher
