#include "setup/manual_address_run.h"

#include "parlec/parlec.h"
#include "setup/setup_frames.h"

namespace setup {

ManualAddressRun::ManualAddressRun(const dmx::DrivenInterface& interface) : interface_(interface) {
    // An interface that is gone gets the frame when it is back (restartFrame).
    if (!interface_.lost()) {
        prepareBlankSetupFrame(interface_.handle(), buffer_);
    }
}

ManualAddressRun::TickOutcome ManualAddressRun::tick() {
    if (inSlotPhase()) {
        sendSlotFrame();
        return {};
    }
    TickOutcome outcome;
    outcome.progress = kWaitingTicks - countdown_;
    --countdown_;
    if (inSlotPhase()) {
        beginSlotPhase();
        outcome.slotPhaseBegan = true;
    }
    // The last waiting tick already sends the first slot frame.
    ParlecInterfaceTransmitStart(interface_.handle());
    return outcome;
}

void ManualAddressRun::restartFrame() {
    if (!inSlotPhase()) {
        countdown_ = kWaitingTicks;
        prepareBlankSetupFrame(interface_.handle(), buffer_);
        return;
    }
    dmx::sendUniversePages(interface_.handle(), buffer_);
    lit_ = selected_;
    ParlecInterfaceTransmitSetChannelValue(interface_.handle(), slotSelectChannel(lit_),
                                           kSlotSelected);
    selectSlotFrame(interface_.handle());
}

void ManualAddressRun::beginSlotPhase() {
    lit_ = 0;
    selected_ = 0;
    ParlecInterfaceTransmitSetChannelValue(interface_.handle(), slotSelectChannel(lit_),
                                           kSlotSelected);
    selectSlotFrame(interface_.handle());
}

void ManualAddressRun::sendSlotFrame() {
    // An address once set stays in the frame; only the old select channel goes dark.
    if (selected_ != lit_) {
        ParlecInterfaceTransmitSetChannelValue(interface_.handle(), slotSelectChannel(lit_),
                                               kSlotNotSelected);
        lit_ = selected_;
    }
    ParlecInterfaceTransmitStartWithChannelValue(interface_.handle(), slotSelectChannel(lit_),
                                                 kSlotSelected);
}

void ManualAddressRun::select(int slot) {
    selected_ = static_cast<std::uint8_t>(slot);
}

// The chosen slot, even before the next tick lights it: a Setup that follows
// a new choice at once must not readdress the fixture still lit.
void ManualAddressRun::setAddress(int address) {
    recordAddress(buffer_, selected_, address);
    const AddressBytes bytes = slotAddressBytes(address);
    const int channel = slotAddressChannel(selected_);
    ParlecInterfaceTransmitSetChannelValue(interface_.handle(), channel, bytes.high);
    ParlecInterfaceTransmitSetChannelValue(interface_.handle(), channel + 1, bytes.low);
}

int ManualAddressRun::recordedAddress(int slot) const {
    return setup::recordedAddress(buffer_, slot);
}

}  // namespace setup
