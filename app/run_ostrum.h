#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "app/command_line.h"
#include "dmx/interface_watch.h"

namespace app {

// Makes a window to show beside the main menu for the rest of the run, once
// the menu has been shown.
using CompanionWindow = std::function<std::unique_ptr<QWidget>()>;

// The program's whole run on whatever hidapi it was linked with, with the
// command line already answered. `watch` tells of interfaces coming and going
// (none: the interface found at start is kept to the end).
int runOstrum(int argc, char** argv, const StartOptions& options, dmx::InterfaceWatch* watch,
              const CompanionWindow& besideTheMenu = {});

}  // namespace app
