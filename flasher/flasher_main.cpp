/*
 * Wires up one run: it parses the command line, lets stop requests reach a shared atomic, puts a
 * buffer that never waits behind standard output and returns the status of runFlasher.
 */
#include "flasher/flasher_main.h"

#include <atomic>
#include <iostream>
#include <memory>
#include <ostream>

#include "flasher/flasher.h"
#include "flasher/nonblocking_output.h"
#include "flasher/stop_requests.h"

namespace flasher {

namespace {

std::atomic<int> stopSignal{0};

constexpr int kStandardOutput = 1;

}  // namespace

int flasherMain(int argc, char** argv, const WatchMaker& makeWatch) {
    const CommandLine commandLine = parseCommandLine(argc, argv);
    if (!commandLine.options.has_value()) {
        (commandLine.exitStatus == kExitFinished ? std::cout : std::cerr) << commandLine.text;
        return commandLine.exitStatus;
    }
    stopOnEndRequests(stopSignal);
    NonBlockingOutput outputBuffer(kStandardOutput);
    std::ostream output(&outputBuffer);
    const Reporting reporting{output, std::cerr, standardOutputIsTerminal()};
    const std::unique_ptr<dmx::InterfaceWatch> watch = makeWatch(*commandLine.options);
    const PacerMaker pacers = [](const dmx::InterfaceIdentity&) {
        return std::make_unique<RealTimePacer>();
    };
    const int status = runFlasher(*commandLine.options, *watch, pacers, stopSignal, reporting);
    // Hands over text still pending before runEnded() is called; the buffer's destructor would do
    // so only afterwards, when the function returns.
    output.flush();
    runEnded();
    return status;
}

}  // namespace flasher
