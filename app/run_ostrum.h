#pragma once

#include "app/command_line.h"
#include "app/companion_window.h"
#include "dmx/interface_watch.h"

namespace app {

// The program's whole run on whatever hidapi it was linked with, with the
// command line already answered. `watch` tells of interfaces coming and going
// (none: the interface found at start is kept to the end).
int runOstrum(int argc, char** argv, const StartOptions& options, dmx::InterfaceWatch* watch,
              const CompanionWindow& besideTheMenu = {});

}  // namespace app
