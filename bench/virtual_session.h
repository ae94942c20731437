#pragma once

#include <memory>

#include "dmx/driven_interface.h"
#include "sim/virtual_dmx_interface.h"

namespace bench_support {

// A fresh virtual interface opened as the tools drive it, one that keeps no records, which
// would grow without bound over millions of iterations; closed again, and the
// bus emptied, when it goes.
class VirtualInterfaceSession {
public:
    VirtualInterfaceSession();
    ~VirtualInterfaceSession();
    VirtualInterfaceSession(const VirtualInterfaceSession&) = delete;
    VirtualInterfaceSession& operator=(const VirtualInterfaceSession&) = delete;

    const std::shared_ptr<sim::VirtualDmxInterface>& device() const { return device_; }
    dmx::DrivenInterface& interface() { return interface_; }
    ParlecInterface* handle() const { return interface_.handle(); }

private:
    std::shared_ptr<sim::VirtualDmxInterface> device_;
    dmx::DrivenInterface interface_;
};

}  // namespace bench_support
