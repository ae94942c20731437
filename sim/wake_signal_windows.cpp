/*
 * Holds the wake-up in a manual-reset event, which stays set through any number of waits until
 * clear() resets it.
 */
#include <windows.h>

#include "sim/wake_signal.h"

namespace sim {

WakeSignal::WakeSignal() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

WakeSignal::~WakeSignal() {
    if (handle_ != nullptr) {
        CloseHandle(handle_);
    }
}

void WakeSignal::raise() {
    SetEvent(handle_);
}

void WakeSignal::clear() {
    ResetEvent(handle_);
}

int WakeSignal::descriptor() const {
    return -1;
}

}  // namespace sim
