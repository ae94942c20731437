#include "firmware/upgrade_session.h"

namespace firmware {

UpgradeSession::UpgradeSession() {
    if (!lost_) {
        transfer_.open();
    }
}

UpgradeSession::~UpgradeSession() {
    if (!lost_) {
        transfer_.close();
    }
}

void UpgradeSession::start(FirmwareImage image) {
    cut_ = false;
    transfer_.start(std::move(image));
}

TickResult UpgradeSession::tick() {
    if (lost_) {
        return TickResult::Idle;
    }
    const TickResult result = transfer_.tick();
    if (transfer_.interfaceRefused() && !refusalNoted_) {
        refusalNoted_ = true;
        dmx::noteRefusedTransfer();
    }
    return result;
}

void UpgradeSession::interfaceLost() {
    lost_ = true;
    if (transfer_.running()) {
        cut_ = true;
    }
    dropTransfer();
    if (changed_) {
        changed_();
    }
}

void UpgradeSession::interfaceBack() {
    lost_ = false;
    refusalNoted_ = false;
    transfer_.open();
    if (changed_) {
        changed_();
    }
}

// Without a word to the interface, which is gone: the speed stays as the
// technician set it, everything else starts afresh.
void UpgradeSession::dropTransfer() {
    const std::uint8_t speed = transfer_.speed();
    transfer_ = UpgradeTransfer{};
    transfer_.setSpeed(speed);
}

}  // namespace firmware
