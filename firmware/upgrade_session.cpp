#include "firmware/upgrade_session.h"

namespace firmware {

UpgradeSession::UpgradeSession(dmx::DrivenInterface& interface)
    : interface_(interface), transfer_(interface_.handle()) {
    if (!lost()) {
        transfer_.open();
    }
}

UpgradeSession::~UpgradeSession() {
    // The transfer keeps the handle it was made on: nothing is sent on one the
    // interface has closed meanwhile.
    if (!lost() && interface_.handle() != nullptr) {
        transfer_.close();
    }
}

void UpgradeSession::start(FirmwareImage image) {
    cut_ = false;
    transfer_.start(std::move(image));
}

TickResult UpgradeSession::tick() {
    if (lost()) {
        return TickResult::Idle;
    }
    const TickResult result = transfer_.tick();
    if (transfer_.interfaceRefused() && !refusalNoted_) {
        refusalNoted_ = true;
        interface_.transferRefused();
    }
    return result;
}

void UpgradeSession::interfaceLost() {
    if (transfer_.running()) {
        cut_ = true;
    }
    dropTransfer();
    if (changed_) {
        changed_();
    }
}

void UpgradeSession::interfaceBack() {
    refusalNoted_ = false;
    // On the handle the interface came back on.
    dropTransfer();
    transfer_.open();
    if (changed_) {
        changed_();
    }
}

// Without a word to the interface, which is gone: the speed stays as the
// technician set it, everything else starts afresh.
void UpgradeSession::dropTransfer() {
    const std::uint8_t speed = transfer_.speed();
    transfer_ = UpgradeTransfer{interface_.handle()};
    transfer_.setSpeed(speed);
}

}  // namespace firmware
