#pragma once

#include <functional>
#include <map>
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

enum class PlugKind { Plugged, Unplugged };

// A device coming or going, as the system's device events tell it.
struct PlugEvent {
    PlugKind kind;
    std::shared_ptr<VirtualHidDevice> device;
    std::string path;
};

// The in-process bus behind the virtual hidapi functions: the devices that are
// plugged in, in enumeration order, and a log of opens and closes.
class Bus {
public:
    static Bus& instance();

    // Appends the device to the list and returns the path it enumerates under.
    std::string plug(std::shared_ptr<VirtualHidDevice> device);
    // The device goes away: it leaves the list, loses its power, and its open
    // handles fail from now on, even after a replug.
    void unplug(const std::shared_ptr<VirtualHidDevice>& device);
    // The same device is plugged in again: powered up afresh, at the end of
    // the list, under a new path, which it returns.
    std::string replug(const std::shared_ptr<VirtualHidDevice>& device);
    // Unplugs everything, clears the event log and the node folder; tells no
    // listener.
    void reset();

    // Where the devices plugged from now on have their nodes. By default their
    // paths name no file; in a folder, each one gets an empty file there for
    // as long as it is plugged in, which programs lock as they lock a hidraw
    // node.
    void setNodeFolder(std::string folder);

    // Listeners hear of every plug, unplug and replug, on the thread that
    // made it, after the bus has changed.
    using PlugListener = std::function<void(const PlugEvent&)>;
    int addPlugListener(PlugListener listener);
    void removePlugListener(int id);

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

    std::string plugLocked(std::shared_ptr<VirtualHidDevice> device);
    void tellListeners(const PlugEvent& event);

    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
    std::map<int, PlugListener> listeners_;
    int nextListener_ = 0;
    std::vector<BusEvent> events_;
    unsigned nextNumber_ = 0;
    std::string nodeFolder_;
};

}  // namespace sim
