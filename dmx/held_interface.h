#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dmx/driven_interface.h"
#include "dmx/interface_watch.h"

namespace dmx {

// Which interface the program holds, followed as it goes and comes: a removal
// of its own path (or a refused transfer while it is no longer plugged in)
// makes the interface the tools drive lost; the same interface arriving again
// is opened on its new path, and the followers are told it is back. A
// different interface that arrives is never taken by itself; only switchTo()
// takes one.
class HeldInterface {
public:
    HeldInterface(const InterfaceWatch& watch, DrivenInterface& interface);
    ~HeldInterface();
    HeldInterface(const HeldInterface&) = delete;
    HeldInterface& operator=(const HeldInterface&) = delete;

    // The interface found at start-up, already open on interface().
    void hold(InterfaceIdentity identity);
    // Opens `identity` in place of the held one; on failure nothing is held
    // any more than before (the interface it drove is closed).
    OpenResult switchTo(const InterfaceIdentity& identity);

    DrivenInterface& interface() { return interface_; }
    bool holds() const { return held_.has_value(); }
    // Valid while holds().
    const InterfaceIdentity& identity() const { return *held_; }
    bool lost() const { return interface_.lost(); }

    // The interfaces plugged in now, in the search's order.
    std::vector<InterfaceIdentity> present() const { return watch_.present(); }

    // The watch's events, oldest first.
    void handle(const InterfaceEvent& event);
    void handle(const std::vector<InterfaceEvent>& events);

private:
    void comeBack(const InterfaceIdentity& arrived);
    bool plugged(const std::string& path) const;

    const InterfaceWatch& watch_;
    DrivenInterface& interface_;
    std::optional<InterfaceIdentity> held_;
};

// "KP-30 at USB port 1-2, serial 0042": how the window menu names an interface.
std::string describeInterface(const InterfaceIdentity& identity);

}  // namespace dmx
