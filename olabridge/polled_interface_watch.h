#pragma once

#include <chrono>
#include <filesystem>
#include <vector>

#include "dmx/interface_watch.h"

namespace olabridge {

// Arrival and removal of interfaces found by asking the device search
// (parlec's list of interfaces) a few times a second: it works alike on the
// system's hidapi and on the virtual interface, needs no udev, and keeps the
// bridge to one event loop through its timer's descriptor. Each interface
// carries its USB port as the udev watch gives it (read from sysfs), so that
// both watches give the bridge the same identities.
class PolledInterfaceWatch : public dmx::InterfaceWatch {
public:
    static constexpr std::chrono::milliseconds kPollPeriod{250};

    // `sysClassHidraw`: where the kernel lists the hidraw nodes.
    explicit PolledInterfaceWatch(std::filesystem::path sysClassHidraw = "/sys/class/hidraw");
    ~PolledInterfaceWatch() override;
    PolledInterfaceWatch(const PolledInterfaceWatch&) = delete;
    PolledInterfaceWatch& operator=(const PolledInterfaceWatch&) = delete;

    std::vector<dmx::InterfaceIdentity> present() const override;
    // Readable at every poll.
    int fileDescriptor() const override { return timer_; }
    // What changed since the last poll: a replugged interface is removed
    // under its old path and arrives under its new one.
    std::vector<dmx::InterfaceEvent> takeEvents() override;

private:
    std::filesystem::path sysClassHidraw_;
    int timer_ = -1;
    std::vector<dmx::InterfaceIdentity> known_;
};

}  // namespace olabridge
