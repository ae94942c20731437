#pragma once

#include "dmx/interface_access.h"

// The application object: looks for the interface, runs the main menu, and
// closes the interface when the menu closes.
class CVantrelApp {
public:
    // Runs the whole program. Returns false, as the application then ends
    // instead of entering a message loop of its own.
    bool InitInstance();

    // 0 when the program ran its course, 1 when no interface was found.
    int exitCode() const { return m_exitCode; }

    // Where the start-up looks for the interface's hidraw nodes when the device
    // search found nothing, to tell the technician why.
    void setHidrawLocations(dmx::HidrawLocations locations) { m_hidraw = std::move(locations); }

private:
    void reportMissingInterface();

    int m_exitCode = 0;
    dmx::HidrawLocations m_hidraw;
};

namespace app {

// Name, organisation and icon of the running application.
void configureApplication();

}  // namespace app
