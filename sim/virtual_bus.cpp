#include "sim/virtual_bus.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <utility>

namespace sim {

Bus& Bus::instance() {
    static Bus bus;
    return bus;
}

void Bus::setNodeFolder(std::string folder) {
    std::lock_guard lock(mutex_);
    nodeFolder_ = std::move(folder);
}

std::string Bus::plugLocked(std::shared_ptr<VirtualHidDevice> device) {
    const std::string name = "virtual-hidraw" + std::to_string(nextNumber_++);
    std::string path = (nodeFolder_.empty() ? std::string("/dev") : nodeFolder_) + "/" + name;
    if (!nodeFolder_.empty()) {
        std::ofstream{path};
    }
    slots_.push_back({path, std::move(device)});
    return path;
}

std::string Bus::plug(std::shared_ptr<VirtualHidDevice> device) {
    std::string path;
    {
        std::lock_guard lock(mutex_);
        // Passes a copy of the pointer, as the event below still needs the device.
        path = plugLocked(device);
    }
    tellListeners({PlugKind::Plugged, std::move(device), path});
    return path;
}

void Bus::unplug(const std::shared_ptr<VirtualHidDevice>& device) {
    device->disconnect();
    std::string path;
    {
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(slots_.begin(), slots_.end(),
                                     [&](const Slot& slot) { return slot.device == device; });
        if (it == slots_.end()) {
            return;
        }
        path = it->path;
        slots_.erase(it);
        if (!nodeFolder_.empty()) {
            ::unlink(path.c_str());
        }
    }
    tellListeners({PlugKind::Unplugged, device, path});
}

std::string Bus::replug(const std::shared_ptr<VirtualHidDevice>& device) {
    // Listeners hear two events, Unplugged with the old path and then Plugged with the new one;
    // the device is reconnected between them.
    unplug(device);
    device->reconnect();
    return plug(device);
}

int Bus::addPlugListener(PlugListener listener) {
    std::lock_guard lock(mutex_);
    const int id = nextListener_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void Bus::removePlugListener(int id) {
    std::lock_guard lock(mutex_);
    listeners_.erase(id);
}

void Bus::tellListeners(const PlugEvent& event) {
    // Works on a copy, so a listener may add or remove listeners while it runs; such a change
    // counts from the next event on.
    std::vector<PlugListener> listeners;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, listener] : listeners_) {
            listeners.push_back(listener);
        }
    }
    for (const PlugListener& listener : listeners) {
        listener(event);
    }
}

void Bus::reset() {
    std::vector<Slot> unplugged;
    {
        std::lock_guard lock(mutex_);
        unplugged.swap(slots_);
        events_.clear();
        nextNumber_ = 0;
        if (!nodeFolder_.empty()) {
            for (const Slot& slot : unplugged) {
                ::unlink(slot.path.c_str());
            }
        }
        nodeFolder_.clear();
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
    // Empty when the device isn't on the bus, for example when it was unplugged after devices()
    // listed it.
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
