#pragma once

#include <functional>

#include "dmx/driven_interface.h"
#include "firmware/upgrade_transfer.h"

namespace firmware {

// The firmware upgrade's hold on the interface while its window is open: the
// upgrade output with the idle frame loaded from the start, the transfer the
// ticks pace, and stand-by once it goes, after its last tick.
//
// A transfer whose interface goes away is dropped, never resumed: a fixture
// that missed frames in the middle of a file must be sent the whole file again.
// While the interface is gone the ticks send nothing; when it is back the
// upgrade output and the idle frame are loaded again, and a new Upgrade starts
// from the file's first block.
class UpgradeSession : public dmx::InterfaceFollower {
public:
    explicit UpgradeSession(dmx::DrivenInterface& interface);
    ~UpgradeSession();
    UpgradeSession(const UpgradeSession&) = delete;
    UpgradeSession& operator=(const UpgradeSession&) = delete;

    UpgradeTransfer& transfer() { return transfer_; }
    void start(FirmwareImage image);
    TickResult tick();

    bool lost() const { return interface_.lost(); }
    // A transfer was cut off by the interface going away and not started again.
    bool cut() const { return cut_; }
    // Tells the window of each loss and return.
    void onInterfaceChange(std::function<void()> changed) { changed_ = std::move(changed); }

    void interfaceLost() override;
    void interfaceBack() override;

private:
    void dropTransfer();

    dmx::DrivenInterface& interface_;
    UpgradeTransfer transfer_;
    std::function<void()> changed_;
    bool cut_ = false;
    bool refusalNoted_ = false;
    // Last, so that it is the first to go.
    dmx::DrivenInterface::Following following_{interface_, *this};
};

}  // namespace firmware
