#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dmx/interface_watch.h"

struct udev;
struct udev_monitor;

namespace hotplug {

// What udev tells of one hidraw node and the USB device it belongs to; empty
// fields are what udev did not give.
struct HidrawRecord {
    std::string devnode;       // "/dev/hidraw3": what parlec opens
    std::string vendorId;      // the USB device's idVendor, hex ("8888")
    std::string productId;     // idProduct, hex ("0102")
    std::string manufacturer;  // the USB strings as the system keeps them (UTF-8)
    std::string product;
    std::string serial;
    std::string usbSysname;  // the USB device's name, its port: "1-2.3"
};

// The interface a record describes, or nothing when the record is not one of
// the interface's two products (or its ids do not read as hex numbers).
std::optional<dmx::InterfaceIdentity> interfaceFrom(const HidrawRecord& record);

// The interface watch on Linux: libudev's enumeration of the hidraw nodes for
// what is plugged in, and its monitor on the hidraw subsystem for what comes
// and goes. The identity of each hidraw node comes from its parent USB device.
class UdevInterfaceWatch : public dmx::InterfaceWatch {
public:
    UdevInterfaceWatch();
    ~UdevInterfaceWatch() override;
    UdevInterfaceWatch(const UdevInterfaceWatch&) = delete;
    UdevInterfaceWatch& operator=(const UdevInterfaceWatch&) = delete;

    std::vector<dmx::InterfaceIdentity> present() const override;
    // The monitor's socket; -1 when udev could not be reached.
    int fileDescriptor() const override;
    std::vector<dmx::InterfaceEvent> takeEvents() override;

private:
    struct UdevDeleter {
        void operator()(udev* context) const;
    };
    struct MonitorDeleter {
        void operator()(udev_monitor* monitor) const;
    };

    std::unique_ptr<udev, UdevDeleter> udev_;
    std::unique_ptr<udev_monitor, MonitorDeleter> monitor_;
    // The interfaces seen arrive, by node: a removed node's USB device is gone
    // from the system by the time its removal is read.
    std::map<std::string, dmx::InterfaceIdentity> known_;
};

}  // namespace hotplug
