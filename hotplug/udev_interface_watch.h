#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dmx/interface_watch.h"
#include "hotplug/hidraw_records.h"

namespace hotplug {

// The interface a record describes, or nothing when the record is not one of
// the interface's two products (or its ids do not read as hex numbers).
std::optional<dmx::InterfaceIdentity> interfaceFrom(const HidrawRecord& record);

// The interface watch on Linux: the hidraw nodes that are interfaces, from
// udev's records of them (or from the records given).
class UdevInterfaceWatch : public dmx::InterfaceWatch {
public:
    UdevInterfaceWatch();
    explicit UdevInterfaceWatch(std::unique_ptr<HidrawRecordSource> records);

    std::vector<dmx::InterfaceIdentity> present() const override;
    int fileDescriptor() const override;
    std::vector<dmx::InterfaceEvent> takeEvents() override;

private:
    std::unique_ptr<HidrawRecordSource> records_;
    // The interfaces seen arrive, by node: a removal's record holds the node
    // alone. A node the system gives again to another device holds that one.
    std::map<std::string, dmx::InterfaceIdentity> known_;
};

}  // namespace hotplug
