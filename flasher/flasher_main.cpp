#include "flasher/flasher_main.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <iostream>
#include <memory>
#include <ostream>

#include "flasher/flasher.h"
#include "flasher/nonblocking_output.h"

namespace flasher {

namespace {

std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void onStopSignal(int signal) {
    stopSignal.store(signal);
}

// A closed terminal (SIGHUP) stops the run as Ctrl-C and SIGTERM do: at a
// frame boundary, with the interface in stand-by.
void stopOnSignals() {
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

}  // namespace

int flasherMain(int argc, char** argv, const WatchMaker& makeWatch) {
    const CommandLine commandLine = parseCommandLine(argc, argv);
    if (!commandLine.options.has_value()) {
        (commandLine.exitStatus == kExitFinished ? std::cout : std::cerr) << commandLine.text;
        return commandLine.exitStatus;
    }
    stopOnSignals();
    NonBlockingOutput outputBuffer(STDOUT_FILENO);
    std::ostream output(&outputBuffer);
    const Reporting reporting{output, std::cerr, ::isatty(STDOUT_FILENO) == 1};
    const std::unique_ptr<dmx::InterfaceWatch> watch = makeWatch(*commandLine.options);
    const PacerMaker pacers = [](const dmx::InterfaceIdentity&) {
        return std::make_unique<RealTimePacer>();
    };
    return runFlasher(*commandLine.options, *watch, pacers, stopSignal, reporting);
}

}  // namespace flasher
