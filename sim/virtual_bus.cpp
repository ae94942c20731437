#include "sim/virtual_bus.h"

#include <algorithm>
#include <utility>

namespace sim {

Bus& Bus::instance() {
    static Bus bus;
    return bus;
}

std::string Bus::plug(std::shared_ptr<VirtualHidDevice> device) {
    std::lock_guard lock(mutex_);
    std::string path = "/dev/virtual-hidraw" + std::to_string(nextNumber_++);
    slots_.push_back({path, std::move(device)});
    return path;
}

void Bus::unplug(const std::shared_ptr<VirtualHidDevice>& device) {
    device->disconnect();
    std::lock_guard lock(mutex_);
    std::erase_if(slots_, [&](const Slot& slot) { return slot.device == device; });
}

void Bus::reset() {
    std::vector<Slot> unplugged;
    {
        std::lock_guard lock(mutex_);
        unplugged.swap(slots_);
        events_.clear();
        nextNumber_ = 0;
    }
    for (const Slot& slot : unplugged) {
        slot.device->disconnect();
    }
}

std::vector<std::shared_ptr<VirtualHidDevice>> Bus::devices() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<VirtualHidDevice>> devices;
    for (const Slot& slot : slots_) {
        devices.push_back(slot.device);
    }
    return devices;
}

std::string Bus::pathOf(const std::shared_ptr<VirtualHidDevice>& device) const {
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(slots_.begin(), slots_.end(),
                                 [&](const Slot& slot) { return slot.device == device; });
    return it != slots_.end() ? it->path : std::string();
}

std::shared_ptr<VirtualHidDevice> Bus::find(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(slots_.begin(), slots_.end(),
                                 [&](const Slot& slot) { return slot.path == path; });
    return it != slots_.end() ? it->device : nullptr;
}

std::vector<BusEvent> Bus::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

void Bus::logEvent(BusEventKind kind, const std::string& path) {
    std::lock_guard lock(mutex_);
    events_.push_back({kind, path});
}

}  // namespace sim
