#pragma once

#include <functional>
#include <memory>

#include "dmx/interface_watch.h"
#include "flasher/flasher.h"

namespace flasher {

// Makes what tells the run which interfaces are plugged in, once the command
// line has been read (the virtual program plugs in as many as it asks for).
using WatchMaker = std::function<std::unique_ptr<dmx::InterfaceWatch>(const Options&)>;

// The whole command: reads the command line, stops at a frame boundary on
// SIGINT, SIGTERM or SIGHUP, reports on standard output without ever waiting
// for it, and returns the exit status.
int flasherMain(int argc, char** argv, const WatchMaker& makeWatch);

}  // namespace flasher
