/*
 * Holds the wake-up in an eventfd counter, which polls readable while it is above zero.
 */
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "sim/wake_signal.h"

namespace sim {

WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeSignal::~WakeSignal() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void WakeSignal::raise() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

void WakeSignal::clear() {
    std::uint64_t count = 0;
    // One read resets the whole count, so many raises need one clear; with nothing raised, the
    // non-blocking read returns at once.
    [[maybe_unused]] const ssize_t read = ::read(fd_, &count, sizeof count);
}

int WakeSignal::descriptor() const {
    return fd_;
}

}  // namespace sim
