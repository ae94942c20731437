#include "dmx/held_interface.h"

#include <algorithm>

#include "dmx/interface_ids.h"

namespace dmx {

HeldInterface::HeldInterface(const InterfaceWatch& watch, DrivenInterface& interface)
    : watch_(watch), interface_(interface) {
    interface_.setPresence([this](const std::string& path) { return plugged(path); });
}

HeldInterface::~HeldInterface() {
    interface_.setPresence({});
}

void HeldInterface::hold(InterfaceIdentity identity) {
    held_ = std::move(identity);
}

OpenResult HeldInterface::switchTo(const InterfaceIdentity& identity) {
    const OpenResult result =
        interface_.lost() ? interface_.comeBack(identity.path) : interface_.open(identity.path);
    if (result.opened()) {
        hold(identity);
    }
    return result;
}

void HeldInterface::handle(const InterfaceEvent& event) {
    if (!held_) {
        return;
    }
    switch (event.kind) {
        case InterfaceEventKind::Removed:
            // A removal names the path it went from: a look-alike elsewhere is
            // another interface, and a replug is a new path, so an old removal
            // never undoes the return.
            if (!interface_.lost() && event.identity.path == held_->path) {
                interface_.loseInterface();
            }
            break;
        case InterfaceEventKind::Arrived:
            if (interface_.lost() && event.identity.sameInterfaceAs(*held_)) {
                comeBack(event.identity);
            }
            break;
    }
}

void HeldInterface::handle(const std::vector<InterfaceEvent>& events) {
    for (const InterfaceEvent& event : events) {
        handle(event);
    }
}

bool HeldInterface::plugged(const std::string& path) const {
    const std::vector<InterfaceIdentity> now = watch_.present();
    return std::any_of(now.begin(), now.end(),
                       [&path](const InterfaceIdentity& one) { return one.path == path; });
}

void HeldInterface::comeBack(const InterfaceIdentity& arrived) {
    // Held at its new path before the followers hear of it, so that what they
    // show names where it is now.
    const InterfaceIdentity before = *held_;
    held_ = arrived;
    if (!interface_.comeBack(arrived.path).opened()) {
        held_ = before;
    }
}

std::string describeInterface(const InterfaceIdentity& identity) {
    // Product "X", port "1-2" and serial "0042" give "X, USB port 1-2, serial 0042"; an empty
    // serial is left out.
    std::string text = identity.product.empty() ? "USB-DMX512 interface" : identity.product;
    if (identity.productId == kKp30ProductId) {
        text += " KP-30";
    }
    text += identity.port.empty() ? ", USB port unknown" : ", USB port " + identity.port;
    if (!identity.serial.empty()) {
        text += ", serial " + identity.serial;
    }
    return text;
}

}  // namespace dmx
