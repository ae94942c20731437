#pragma once

#include <vector>

#include "dmx/interface_watch.h"

namespace hotplug {

// The interface watch on Windows: the interfaces present are those the
// device search finds in SetupAPI's list of the HID class.
class WindowsInterfaceWatch : public dmx::InterfaceWatch {
public:
    std::vector<dmx::InterfaceIdentity> present() const override;
    int fileDescriptor() const override { return -1; }
    std::vector<dmx::InterfaceEvent> takeEvents() override { return {}; }
};

}  // namespace hotplug
