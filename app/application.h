#pragma once

#include <optional>
#include <string>

#include "app/painting_threads.h"
#include "console/console_session.h"
#include "console/console_storage.h"
#include "dmx/held_interface.h"
#include "dmx/interface_access.h"
#include "dmx/interface_watch.h"

namespace app {

// The application object: looks for the interface, runs the main menu, and
// closes the interface when the menu closes.
class Application {
public:
    // Runs the whole program. Returns false, as the application then ends
    // instead of entering a message loop of its own.
    bool run();

    // 0 when the program ran its course, 1 when no interface was found or the
    // system refused the threads it paints with.
    int exitCode() const { return exitCode_; }

    // Where the start-up looks for the interface's hidraw nodes when the device
    // search found nothing, to tell the technician why.
    void setHidrawLocations(dmx::HidrawLocations locations) { hidraw_ = std::move(locations); }

    // How the consoles the menu opens start their tick (a periodic timer by
    // default).
    void setConsoleTickStarter(console::TickTimerStarter starter) {
        startConsoleTick_ = std::move(starter);
    }

    // Where interfaces are seen coming and going. With a watch the program
    // holds the interface it opened, follows it when it is unplugged and
    // plugged in again, and lets the technician switch between interfaces;
    // without one it keeps what it opened at start-up to the end.
    void setInterfaceWatch(dmx::InterfaceWatch* watch) { watch_ = watch; }
    // The interface to open at start-up (--device), by its path.
    void setDevicePath(std::optional<std::string> path) { devicePath_ = std::move(path); }
    // A chase file to open in the console once the menu is shown (from the
    // command line, as the file manager starts the program), by its path.
    void setChaseFile(std::optional<std::string> path) { chaseFile_ = std::move(path); }

private:
    dmx::OpenedInterface openAtStart(dmx::DrivenInterface& interface, dmx::HeldInterface* held);
    dmx::OpenedInterface openChosenDevice(dmx::DrivenInterface& interface,
                                          dmx::HeldInterface* held);
    void noteRefusal(const dmx::OpenResult& result);
    void runMenu(dmx::DrivenInterface& interface, dmx::HeldInterface* held,
                 PaintingThreads& painting);
    void reportMissingInterface(const dmx::HeldInterface* held);

    int exitCode_ = 0;
    dmx::HidrawLocations hidraw_;
    // What the console keeps from one opening to the next, for the program's life.
    console::ConsoleStorage consoleStorage_;
    console::TickTimerStarter startConsoleTick_ = console::startTickTimer;
    dmx::InterfaceWatch* watch_ = nullptr;
    std::optional<std::string> devicePath_;
    std::optional<std::string> chaseFile_;
    // Why the interface found did not open, when another program has it.
    std::string inUse_;
};

// Name, organisation and icon of the running application, and what Qt may keep
// for painting its windows: helper threads and drawn copies.
void configureApplication();

}  // namespace app
