#pragma once

namespace flasher {

// The whole command: reads the command line, stops at a frame boundary on
// SIGINT, SIGTERM or SIGHUP, reports on standard output without ever waiting
// for it, and returns the exit status.
int flasherMain(int argc, char** argv);

}  // namespace flasher
