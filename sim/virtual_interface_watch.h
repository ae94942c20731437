#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dmx/interface_watch.h"
#include "sim/virtual_bus.h"

namespace sim {

// The interface watch of the virtual bus: each plug, unplug and replug of an
// interface on the bus reaches every watch as an event, and wakes its
// descriptor (an eventfd; an event object on Windows) until the events are
// taken.
class VirtualInterfaceWatch : public dmx::InterfaceWatch {
public:
    explicit VirtualInterfaceWatch(Bus& bus = Bus::instance());
    ~VirtualInterfaceWatch() override;
    VirtualInterfaceWatch(const VirtualInterfaceWatch&) = delete;
    VirtualInterfaceWatch& operator=(const VirtualInterfaceWatch&) = delete;

    std::vector<dmx::InterfaceIdentity> present() const override;
    int fileDescriptor() const override;
    void* eventHandle() const override;
    std::vector<dmx::InterfaceEvent> takeEvents() override;

private:
    // Shared with the bus's listener, which may still run while the watch goes.
    struct Queue;

    Bus& bus_;
    std::shared_ptr<Queue> queue_;
    int listener_;
};

// The identity a virtual device shows the system while plugged in at `path`.
dmx::InterfaceIdentity identityOf(const VirtualHidDevice& device, const std::string& path);

}  // namespace sim
