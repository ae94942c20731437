#pragma once

#include <string>
#include <vector>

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

enum class HidrawAction { Added, Removed, Other };

// A hidraw node coming or going. A removed node's USB device is gone from the
// system by the time its removal is read, so a removal's record may hold the
// node alone.
struct HidrawChange {
    HidrawAction action;
    HidrawRecord record;
};

// Where the interface watch gets its records: udev on the system, or a list
// of records.
class HidrawRecordSource {
public:
    virtual ~HidrawRecordSource() = default;

    // Every hidraw node there now.
    virtual std::vector<HidrawRecord> presentRecords() const = 0;
    // The changes that came since the last call, oldest first; never waits.
    virtual std::vector<HidrawChange> takeChanges() = 0;
    // Readable while changes wait; -1 when there is none to watch.
    virtual int fileDescriptor() const = 0;
};

}  // namespace hotplug
