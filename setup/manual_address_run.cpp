#include "setup/manual_address_run.h"

#include "dmx/held_interface.h"
#include "parlec/parlec.h"
#include "setup/setup_frames.h"

namespace setup {

ManualAddressRun::ManualAddressRun() {
    // An interface that is gone gets the frame when it is back (restartFrame).
    if (!dmx::interfaceLost()) {
        prepareBlankSetupFrame(buffer_);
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
    ParlecTransmitStart();
    return outcome;
}

void ManualAddressRun::restartFrame() {
    if (!inSlotPhase()) {
        countdown_ = kWaitingTicks;
        prepareBlankSetupFrame(buffer_);
        return;
    }
    dmx::sendUniversePages(buffer_);
    lit_ = selected_;
    ParlecTransmitSetChannelValue(slotSelectChannel(lit_), kSlotSelected);
    selectSlotFrame();
}

void ManualAddressRun::beginSlotPhase() {
    lit_ = 0;
    selected_ = 0;
    ParlecTransmitSetChannelValue(slotSelectChannel(lit_), kSlotSelected);
    selectSlotFrame();
}

void ManualAddressRun::sendSlotFrame() {
    // An address once set stays in the frame; only the old select channel goes dark.
    if (selected_ != lit_) {
        ParlecTransmitSetChannelValue(slotSelectChannel(lit_), kSlotNotSelected);
        lit_ = selected_;
    }
    ParlecTransmitStartWithChannelValue(slotSelectChannel(lit_), kSlotSelected);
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
    ParlecTransmitSetChannelValue(channel, bytes.high);
    ParlecTransmitSetChannelValue(channel + 1, bytes.low);
}

int ManualAddressRun::recordedAddress(int slot) const {
    return setup::recordedAddress(buffer_, slot);
}

}  // namespace setup
