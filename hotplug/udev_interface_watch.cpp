/*
 * Finds the DMX interfaces among the system's hidraw nodes and reports them as they come and go.
 * Both jobs share one path: recordOf reads a udev device into a HidrawRecord, and interfaceFrom
 * turns that record into an identity or refuses it. known_ ties them together: the constructor
 * seeds it from present(), arrivals add to it, and removals are answered from it. Without a
 * monitor present() still works, but takeEvents() stays empty and the descriptor is -1.
 */
#include "hotplug/udev_interface_watch.h"

#include <libudev.h>

#include <charconv>
#include <cstdint>
#include <string_view>

namespace hotplug {

namespace {

constexpr char kSubsystem[] = "hidraw";
constexpr char kUsbSubsystem[] = "usb";
constexpr char kUsbDeviceType[] = "usb_device";
constexpr char kAddAction[] = "add";
constexpr char kRemoveAction[] = "remove";
constexpr int kHexBase = 16;

// The whole text must be a hex number that fits 16 bits, without a 0x prefix: "8888" gives 0x8888,
// while an empty text, "12g4" (parsing stops at the g) and "10000" (out of range) give nothing.
std::optional<std::uint16_t> hexId(std::string_view text) {
    std::uint16_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id, kHexBase);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return id;
}

// udev returns NULL for an attribute the device lacks, and a std::string can't be built from a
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
    // A hidraw node without a USB parent keeps empty ids, which interfaceFrom then refuses.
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

struct DeviceDeleter {
    void operator()(udev_device* device) const { udev_device_unref(device); }
};
using Device = std::unique_ptr<udev_device, DeviceDeleter>;

struct EnumerateDeleter {
    void operator()(udev_enumerate* enumerate) const { udev_enumerate_unref(enumerate); }
};

}  // namespace

std::optional<dmx::InterfaceIdentity> interfaceFrom(const HidrawRecord& record) {
    const std::optional<std::uint16_t> vendorId = hexId(record.vendorId);
    const std::optional<std::uint16_t> productId = hexId(record.productId);
    // isInterface runs only once both ids have parsed, as the dereferences need. A record without
    // a node is refused because there would be no path to open.
    if (!vendorId || !productId || !dmx::isInterface(*vendorId, *productId) ||
        record.devnode.empty()) {
        return std::nullopt;
    }
    return dmx::InterfaceIdentity{record.devnode,
                                  *vendorId,
                                  *productId,
                                  dmx::eightBitFromUtf8(record.manufacturer),
                                  dmx::eightBitFromUtf8(record.product),
                                  dmx::eightBitFromUtf8(record.serial),
                                  record.usbSysname};
}

void UdevInterfaceWatch::UdevDeleter::operator()(udev* context) const {
    udev_unref(context);
}

void UdevInterfaceWatch::MonitorDeleter::operator()(udev_monitor* monitor) const {
    udev_monitor_unref(monitor);
}

UdevInterfaceWatch::UdevInterfaceWatch() : udev_(udev_new()) {
    if (!udev_) {
        return;
    }
    // The monitor listens before the first enumeration, so that nothing
    // plugged in between the two is missed.
    monitor_.reset(udev_monitor_new_from_netlink(udev_.get(), "udev"));
    // The filter goes in before receiving is enabled, so that events of other subsystems don't
    // queue up. If either call fails, the monitor is dropped whole rather than left half set up.
    if (monitor_ &&
        (udev_monitor_filter_add_match_subsystem_devtype(monitor_.get(), kSubsystem, nullptr) < 0 ||
         udev_monitor_enable_receiving(monitor_.get()) < 0)) {
        monitor_.reset();
    }
    // Interfaces already plugged in send no add event, so without this their later removal would
    // find nothing in known_ and go unreported.
    for (const dmx::InterfaceIdentity& identity : present()) {
        known_.emplace(identity.path, identity);
    }
}

UdevInterfaceWatch::~UdevInterfaceWatch() = default;

std::vector<dmx::InterfaceIdentity> UdevInterfaceWatch::present() const {
    std::vector<dmx::InterfaceIdentity> interfaces;
    if (!udev_) {
        return interfaces;
    }
    std::unique_ptr<udev_enumerate, EnumerateDeleter> enumerate(udev_enumerate_new(udev_.get()));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), kSubsystem) < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0) {
        return interfaces;
    }
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
        const Device device(
            udev_device_new_from_syspath(udev_.get(), udev_list_entry_get_name(entry)));
        // The node can vanish between the scan and this lookup.
        if (!device) {
            continue;
        }
        if (auto identity = interfaceFrom(recordOf(device.get()))) {
            interfaces.push_back(std::move(*identity));
        }
    }
    // takeInterface tries the list from the front, so this order decides which interface is taken
    // when no path is given.
    dmx::orderAsTheSearch(interfaces);
    return interfaces;
}

int UdevInterfaceWatch::fileDescriptor() const {
    return monitor_ ? udev_monitor_get_fd(monitor_.get()) : -1;
}

std::vector<dmx::InterfaceEvent> UdevInterfaceWatch::takeEvents() {
    std::vector<dmx::InterfaceEvent> events;
    if (!monitor_) {
        return events;
    }
    // The monitor's socket does not block: receive_device returns NULL once
    // it is drained.
    while (const Device device{udev_monitor_receive_device(monitor_.get())}) {
        const std::string action = textOrEmpty(udev_device_get_action(device.get()));
        const std::string node = textOrEmpty(udev_device_get_devnode(device.get()));
        if (action == kAddAction) {
            if (auto identity = interfaceFrom(recordOf(device.get()))) {
                // The copy into known_ comes first, because the next line moves the identity away.
                // An interface plugged in while the constructor enumerated can be reported here
                // although known_ has it already; its entry is then overwritten.
                known_.insert_or_assign(node, *identity);
                events.push_back({dmx::InterfaceEventKind::Arrived, std::move(*identity)});
            }
        } else if (action == kRemoveAction) {
            // A remove for a node that isn't in known_ is passed over, as for other hidraw
            // devices. The event copies the identity before the entry is erased.
            if (const auto it = known_.find(node); it != known_.end()) {
                events.push_back({dmx::InterfaceEventKind::Removed, it->second});
                known_.erase(it);
            }
        }
    }
    return events;
}

}  // namespace hotplug
