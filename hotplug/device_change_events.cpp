/*
 * Turns notices that something changed into arrival and removal events by comparing listings. The
 * constructor's listing is the first known state; a notification lists again, queues the
 * differences and makes the new listing the known one, and take empties the queue.
 */
#include <algorithm>
#include <cctype>
#include <utility>

#include "hotplug/windows_interface_watch.h"

namespace hotplug {

namespace {

// Windows' device paths are the same path in either case.
std::string pathKey(std::string path) {
    std::transform(path.begin(), path.end(), path.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return path;
}

}  // namespace

DeviceChangeEvents::DeviceChangeEvents(Lister list) : list_(std::move(list)) {
    for (dmx::InterfaceIdentity& identity : list_()) {
        known_.emplace(pathKey(identity.path), std::move(identity));
    }
}

void DeviceChangeEvents::notified(DeviceChange /*change: listed again either way*/,
                                  const std::wstring& /*path*/) {
    std::map<std::string, dmx::InterfaceIdentity> now;
    for (dmx::InterfaceIdentity& identity : list_()) {
        now.emplace(pathKey(identity.path), std::move(identity));
    }
    // Known but no longer listed means removed; listed but not known, below, means arrived. A
    // second notification for the same change finds both maps alike and queues nothing.
    for (const auto& [key, identity] : known_) {
        if (now.count(key) == 0) {
            events_.push_back({dmx::InterfaceEventKind::Removed, identity});
        }
    }
    for (const auto& [key, identity] : now) {
        if (known_.count(key) == 0) {
            events_.push_back({dmx::InterfaceEventKind::Arrived, identity});
        }
    }
    known_ = std::move(now);
}

std::vector<dmx::InterfaceEvent> DeviceChangeEvents::take() {
    return std::exchange(events_, {});
}

}  // namespace hotplug
