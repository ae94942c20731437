#include "flasher/flasher_main.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <iostream>

#include "flasher/flasher.h"

namespace flasher {

namespace {

std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void onStopSignal(int signal) {
    stopSignal.store(signal);
}

void stopOnSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : std::array{SIGINT, SIGTERM}) {
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace

int flasherMain(int argc, char** argv) {
    const CommandLine commandLine = parseCommandLine(argc, argv);
    if (!commandLine.options.has_value()) {
        (commandLine.exitStatus == kExitFinished ? std::cout : std::cerr) << commandLine.text;
        return commandLine.exitStatus;
    }
    stopOnSignals();
    RealTimePacer pacer;
    const Reporting reporting{std::cout, std::cerr, ::isatty(STDOUT_FILENO) == 1};
    return runUpgrade(*commandLine.options, pacer, stopSignal, reporting);
}

}  // namespace flasher
