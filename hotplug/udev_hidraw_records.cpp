/*
 * Reads hidraw nodes from udev in two ways that share one context: an enumeration of the nodes
 * present, and a monitor that queues those coming and going. Both make their records through
 * recordOf. Without a context the lists are empty; when the monitor alone is missing, present
 * nodes are still listed, but no changes come and the descriptor is -1.
 */
#include "hotplug/udev_hidraw_records.h"

#include <libudev.h>

#include <string>

namespace hotplug {

namespace {

constexpr char kSubsystem[] = "hidraw";
constexpr char kUsbSubsystem[] = "usb";
constexpr char kUsbDeviceType[] = "usb_device";
constexpr char kAddAction[] = "add";
constexpr char kRemoveAction[] = "remove";

// libudev answers NULL for a value it doesn't have, and a std::string must not be built from a
// null pointer.
std::string textOrEmpty(const char* text) {
    return text != nullptr ? text : std::string();
}

HidrawRecord recordOf(udev_device* hidraw) {
    HidrawRecord record;
    record.devnode = textOrEmpty(udev_device_get_devnode(hidraw));
    // The parent belongs to the child: it is not unreferenced here.
    udev_device* usb =
        udev_device_get_parent_with_subsystem_devtype(hidraw, kUsbSubsystem, kUsbDeviceType);
    // A node with no USB parent, such as a Bluetooth device's or one already unplugged, keeps its
    // devnode and leaves the other fields empty.
    if (usb == nullptr) {
        return record;
    }
    record.vendorId = textOrEmpty(udev_device_get_sysattr_value(usb, "idVendor"));
    record.productId = textOrEmpty(udev_device_get_sysattr_value(usb, "idProduct"));
    record.manufacturer = textOrEmpty(udev_device_get_sysattr_value(usb, "manufacturer"));
    record.product = textOrEmpty(udev_device_get_sysattr_value(usb, "product"));
    record.serial = textOrEmpty(udev_device_get_sysattr_value(usb, "serial"));
    record.usbSysname = textOrEmpty(udev_device_get_sysname(usb));
    return record;
}

HidrawAction actionOf(udev_device* hidraw) {
    const std::string action = textOrEmpty(udev_device_get_action(hidraw));
    if (action == kAddAction) {
        return HidrawAction::Added;
    }
    return action == kRemoveAction ? HidrawAction::Removed : HidrawAction::Other;
}

struct DeviceDeleter {
    void operator()(udev_device* device) const { udev_device_unref(device); }
};
using Device = std::unique_ptr<udev_device, DeviceDeleter>;

struct EnumerateDeleter {
    void operator()(udev_enumerate* enumerate) const { udev_enumerate_unref(enumerate); }
};

}  // namespace

void UdevHidrawRecords::UdevDeleter::operator()(udev* context) const {
    udev_unref(context);
}

void UdevHidrawRecords::MonitorDeleter::operator()(udev_monitor* monitor) const {
    udev_monitor_unref(monitor);
}

UdevHidrawRecords::UdevHidrawRecords() : udev_(udev_new()) {
    if (!udev_) {
        return;
    }
    // The monitor listens from here on, before the watch's first enumeration,
    // so that nothing plugged in between the two is missed.
    monitor_.reset(udev_monitor_new_from_netlink(udev_.get(), "udev"));
    // The filter is set before receiving starts, so that events of other subsystems don't get into
    // the queue. A monitor that fails either step is dropped, and takeChanges and fileDescriptor
    // then need to test for null alone.
    if (monitor_ &&
        (udev_monitor_filter_add_match_subsystem_devtype(monitor_.get(), kSubsystem, nullptr) < 0 ||
         udev_monitor_enable_receiving(monitor_.get()) < 0)) {
        monitor_.reset();
    }
}

// Members are destroyed in reverse order of declaration: the monitor goes before the context it
// was made from.
UdevHidrawRecords::~UdevHidrawRecords() = default;

std::vector<HidrawRecord> UdevHidrawRecords::presentRecords() const {
    std::vector<HidrawRecord> records;
    if (!udev_) {
        return records;
    }
    std::unique_ptr<udev_enumerate, EnumerateDeleter> enumerate(udev_enumerate_new(udev_.get()));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), kSubsystem) < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0) {
        return records;
    }
    udev_list_entry* entry = nullptr;
    // The entries belong to the enumeration, which has to outlive this loop.
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
        const Device device(
            udev_device_new_from_syspath(udev_.get(), udev_list_entry_get_name(entry)));
        // A node unplugged between the scan and this lookup gives no device and is skipped.
        if (device) {
            records.push_back(recordOf(device.get()));
        }
    }
    return records;
}

std::vector<HidrawChange> UdevHidrawRecords::takeChanges() {
    std::vector<HidrawChange> changes;
    if (!monitor_) {
        return changes;
    }
    // The monitor's socket does not block: receive_device returns NULL once
    // it is drained.
    while (const Device device{udev_monitor_receive_device(monitor_.get())}) {
        changes.push_back({actionOf(device.get()), recordOf(device.get())});
    }
    return changes;
}

int UdevHidrawRecords::fileDescriptor() const {
    // The descriptor stays the monitor's own: callers may wait on it but must not close it.
    return monitor_ ? udev_monitor_get_fd(monitor_.get()) : -1;
}

}  // namespace hotplug
