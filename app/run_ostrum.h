#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace app {

// Makes a window to show beside the main menu for the rest of the run, once
// the menu has been shown.
using CompanionWindow = std::function<std::unique_ptr<QWidget>()>;

// The program's whole run on whatever hidapi it was linked with.
int runOstrum(int argc, char** argv, const CompanionWindow& besideTheMenu = {});

}  // namespace app
