/*
 * Narrows hidraw records down to the interfaces and reports them as identities and events.
 * interfaceFrom is the filter on both paths: present lists what is there now, and takeEvents turns
 * queued changes into arrivals and removals. known_ is filled at construction and kept up by
 * takeEvents, because a removal is answered from what was remembered. A caller can wait on
 * fileDescriptor and then call takeEvents.
 */
#include "hotplug/udev_interface_watch.h"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <utility>

#include "hotplug/udev_hidraw_records.h"

namespace hotplug {

namespace {

constexpr int kHexBase = 16;

// The whole text must be one hex number that fits 16 bits: "0102" gives 0x0102, while "12345"
// overflows and "0x8888" stops at the x, so both are refused.
std::optional<std::uint16_t> hexId(std::string_view text) {
    std::uint16_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id, kHexBase);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return id;
}

}  // namespace

std::optional<dmx::InterfaceIdentity> interfaceFrom(const HidrawRecord& record) {
    const std::optional<std::uint16_t> vendorId = hexId(record.vendorId);
    const std::optional<std::uint16_t> productId = hexId(record.productId);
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

UdevInterfaceWatch::UdevInterfaceWatch()
    : UdevInterfaceWatch(std::make_unique<UdevHidrawRecords>()) {}

UdevInterfaceWatch::UdevInterfaceWatch(std::unique_ptr<HidrawRecordSource> records)
    : records_(std::move(records)) {
    // Interfaces plugged in before the watch existed may bring no arrival event; remembering them
    // here lets their removal be reported.
    for (const dmx::InterfaceIdentity& identity : present()) {
        known_.insert_or_assign(identity.path, identity);
    }
}

std::vector<dmx::InterfaceIdentity> UdevInterfaceWatch::present() const {
    std::vector<dmx::InterfaceIdentity> interfaces;
    for (const HidrawRecord& record : records_->presentRecords()) {
        if (auto identity = interfaceFrom(record)) {
            interfaces.push_back(std::move(*identity));
        }
    }
    dmx::orderAsTheSearch(interfaces);
    return interfaces;
}

int UdevInterfaceWatch::fileDescriptor() const {
    return records_->fileDescriptor();
}

std::vector<dmx::InterfaceEvent> UdevInterfaceWatch::takeEvents() {
    std::vector<dmx::InterfaceEvent> events;
    for (const HidrawChange& change : records_->takeChanges()) {
        const std::string& node = change.record.devnode;
        if (change.action == HidrawAction::Added) {
            if (auto identity = interfaceFrom(change.record)) {
                // The map takes its copy first, since the next line moves the identity into the
                // event.
                known_.insert_or_assign(node, *identity);
                events.push_back({dmx::InterfaceEventKind::Arrived, std::move(*identity)});
            }
        } else if (change.action == HidrawAction::Removed) {
            // A removed node that was not a known interface isn't in the map and gives no event.
            if (const auto it = known_.find(node); it != known_.end()) {
                events.push_back({dmx::InterfaceEventKind::Removed, it->second});
                known_.erase(it);
            }
        }
    }
    return events;
}

}  // namespace hotplug
