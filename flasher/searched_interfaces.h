#pragma once

#include <vector>

#include "dmx/interface_watch.h"

namespace flasher {

// The interfaces as the library's device search lists them, without the
// system's device records: no USB port, and no events. What the flasher
// falls back on where the system's device watch cannot be had.
class SearchedInterfaces : public dmx::InterfaceWatch {
public:
    std::vector<dmx::InterfaceIdentity> present() const override;
    int fileDescriptor() const override { return -1; }
    std::vector<dmx::InterfaceEvent> takeEvents() override { return {}; }
};

}  // namespace flasher
