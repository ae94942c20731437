#pragma once

#include <atomic>

// How the user and the system ask ostrum-upgrade to end, one side per
// platform: signals on Linux, console control events on Windows. Either way
// the run stops at a frame boundary and leaves the interface in stand-by.
namespace flasher {

// From now on a request to end sets `stop` to the number of the signal it
// stands for (SIGINT for Ctrl-C), which the run then sees between frames.
void stopOnEndRequests(std::atomic<int>& stop);

// Called once the run has ended and the interface is in stand-by: where the
// system ends the program as soon as its request is answered (a console
// window closed on Windows), the answer waits for this.
void runEnded();

// Whether standard output is a terminal (the progress then redraws in place).
bool standardOutputIsTerminal();

}  // namespace flasher
