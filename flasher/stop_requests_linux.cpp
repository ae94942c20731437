#include <unistd.h>

#include <array>
#include <csignal>

#include "flasher/stop_requests.h"

namespace flasher {

namespace {

std::atomic<int>* stopRequest = nullptr;
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void onStopSignal(int signal) {
    stopRequest->store(signal);
}

}  // namespace

// A closed terminal (SIGHUP) stops the run as Ctrl-C and SIGTERM do: at a
// frame boundary, with the interface in stand-by.
void stopOnEndRequests(std::atomic<int>& stop) {
    stopRequest = &stop;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : std::array{SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
    // A reader that went away must not end a transfer halfway: the failed
    // write comes back as an error, and the output stops there.
    std::signal(SIGPIPE, SIG_IGN);
}

void runEnded() {}

bool standardOutputIsTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

}  // namespace flasher
