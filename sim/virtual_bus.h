#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/virtual_hid_device.h"

namespace sim {

enum class BusEventKind { Opened, OpenRefused, Closed };

struct BusEvent {
    BusEventKind kind;
    std::string path;
};

// The in-process bus behind the virtual hidapi functions: the devices that are
// plugged in, in enumeration order, and a log of opens and closes.
class Bus {
public:
    static Bus& instance();

    // Appends the device to the list and returns the path it enumerates under.
    std::string plug(std::shared_ptr<VirtualHidDevice> device);
    // The device goes away: it leaves the list and its open handles fail.
    void unplug(const std::shared_ptr<VirtualHidDevice>& device);
    // Unplugs everything and clears the event log.
    void reset();

    std::vector<std::shared_ptr<VirtualHidDevice>> devices() const;
    std::string pathOf(const std::shared_ptr<VirtualHidDevice>& device) const;
    std::shared_ptr<VirtualHidDevice> find(const std::string& path) const;

    std::vector<BusEvent> events() const;
    void logEvent(BusEventKind kind, const std::string& path);

private:
    struct Slot {
        std::string path;
        std::shared_ptr<VirtualHidDevice> device;
    };

    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
    std::vector<BusEvent> events_;
    unsigned nextNumber_ = 0;
};

}  // namespace sim
