/*
 * Turns plug notifications from the virtual bus into a queue of interface events that an event
 * loop can wait on. The bus listener drops devices that are not interfaces, builds an identity for
 * the rest and posts it to the queue. Posting raises the wake-up signal and taking the events
 * clears it, both under the queue's mutex, so outside that lock the signal is up exactly while
 * events wait.
 */
#include "sim/virtual_interface_watch.h"

#include <mutex>
#include <utility>

#include "sim/system_text.h"
#include "sim/wake_signal.h"

namespace sim {

struct VirtualInterfaceWatch::Queue {
    std::mutex mutex;
    std::vector<dmx::InterfaceEvent> events;
    WakeSignal wakeUp;

    void post(dmx::InterfaceEvent event) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
        // Raised inside the lock: a take() slipping in between the push and a later raise would
        // leave the signal up over an empty queue.
        wakeUp.raise();
    }

    std::vector<dmx::InterfaceEvent> take() {
        std::lock_guard lock(mutex);
        // Clearing and emptying form one step under the lock, so an event posted meanwhile lands
        // after both and raises the signal again.
        wakeUp.clear();
        return std::exchange(events, {});
    }
};

namespace {

std::string eightBit(const std::optional<std::wstring>& text) {
    return text ? dmx::eightBitFromUtf8(systemText(*text)) : std::string();
}

}  // namespace

dmx::InterfaceIdentity identityOf(const VirtualHidDevice& device, const std::string& path) {
    const DeviceIdentity& identity = device.identity();
    return {path,
            identity.vendorId,
            identity.productId,
            eightBit(identity.manufacturer),
            eightBit(identity.product),
            eightBit(identity.serial),
            identity.port};
}

VirtualInterfaceWatch::VirtualInterfaceWatch(Bus& bus)
    : bus_(bus), queue_(std::make_shared<Queue>()) {
    // Captures the queue by value and not `this`, so a late call never touches the watch's own
    // members.
    listener_ = bus_.addPlugListener([queue = queue_](const PlugEvent& event) {
        const DeviceIdentity& identity = event.device->identity();
        if (!dmx::isInterface(identity.vendorId, identity.productId)) {
            return;
        }
        const auto kind = event.kind == PlugKind::Plugged ? dmx::InterfaceEventKind::Arrived
                                                          : dmx::InterfaceEventKind::Removed;
        queue->post({kind, identityOf(*event.device, event.path)});
    });
}

VirtualInterfaceWatch::~VirtualInterfaceWatch() {
    bus_.removePlugListener(listener_);
}

std::vector<dmx::InterfaceIdentity> VirtualInterfaceWatch::present() const {
    std::vector<dmx::InterfaceIdentity> interfaces;
    for (const auto& device : bus_.devices()) {
        const DeviceIdentity& identity = device->identity();
        if (dmx::isInterface(identity.vendorId, identity.productId)) {
            interfaces.push_back(identityOf(*device, bus_.pathOf(device)));
        }
    }
    dmx::orderAsTheSearch(interfaces);
    return interfaces;
}

int VirtualInterfaceWatch::fileDescriptor() const {
    return queue_->wakeUp.descriptor();
}

void* VirtualInterfaceWatch::eventHandle() const {
    return queue_->wakeUp.handle();
}

std::vector<dmx::InterfaceEvent> VirtualInterfaceWatch::takeEvents() {
    return queue_->take();
}

}  // namespace sim
