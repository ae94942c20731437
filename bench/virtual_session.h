#pragma once

#include <memory>

#include "sim/virtual_dmx_interface.h"

namespace bench_support {

// The library opened on a fresh virtual interface that keeps no records, which
// would grow without bound over millions of iterations; closed again, and the
// bus emptied, when it goes.
class VirtualInterfaceSession {
public:
    VirtualInterfaceSession();
    ~VirtualInterfaceSession();
    VirtualInterfaceSession(const VirtualInterfaceSession&) = delete;
    VirtualInterfaceSession& operator=(const VirtualInterfaceSession&) = delete;

    const std::shared_ptr<sim::VirtualDmxInterface>& device() const { return device_; }

private:
    std::shared_ptr<sim::VirtualDmxInterface> device_;
};

}  // namespace bench_support
