#pragma once

namespace flasher {

// The whole command: reads the command line, stops at a frame boundary on
// SIGINT or SIGTERM, reports to the terminal, and returns the exit status.
int flasherMain(int argc, char** argv);

}  // namespace flasher
