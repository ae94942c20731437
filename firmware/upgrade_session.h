#pragma once

#include "firmware/upgrade_transfer.h"

namespace firmware {

// The firmware upgrade's hold on the interface while its window is open: the
// upgrade output with the idle frame loaded from the start, the transfer the
// ticks pace, and stand-by once it goes, after its last tick.
class UpgradeSession {
public:
    UpgradeSession() { transfer_.open(); }
    ~UpgradeSession() { transfer_.close(); }
    UpgradeSession(const UpgradeSession&) = delete;
    UpgradeSession& operator=(const UpgradeSession&) = delete;

    UpgradeTransfer& transfer() { return transfer_; }

private:
    UpgradeTransfer transfer_;
};

}  // namespace firmware
