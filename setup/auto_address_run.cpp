/*
 * Turns one first address into a counted run of frames: start() loads the address bytes and arms
 * the countdown, each tick() spends one count on one frame, and finish() ends the output.
 */
#include "setup/auto_address_run.h"

#include "parlec/parlec.h"
#include "setup/setup_frames.h"

namespace setup {

namespace {
constexpr int kHighByteChannel = 0;
constexpr int kLowByteChannel = 1;
}  // namespace

void AutoAddressRun::start(int firstAddress) {
    const AddressBytes bytes = firstAddressBytes(firstAddress);
    ParlecInterfaceTransmitSetChannelValue(interface_.handle(), kHighByteChannel, bytes.high);
    ParlecInterfaceTransmitSetChannelValue(interface_.handle(), kLowByteChannel, bytes.low);
    selectFirstAddressFrame(interface_.handle());
    countdown_ = kFrameCount;
    firstAddress_ = firstAddress;
}

void AutoAddressRun::restartFrame() {
    if (sending()) {
        start(firstAddress_);
    }
}

AutoAddressRun::Tick AutoAddressRun::tick() {
    if (countdown_ == 0) {
        return Tick::Idle;
    }
    ParlecInterfaceTransmitStart(interface_.handle());
    --countdown_;
    // The 255th frame takes the countdown from 1 to 0, so Finished is returned once per run and
    // later ticks return Idle.
    return countdown_ == 0 ? Tick::Finished : Tick::Sending;
}

void AutoAddressRun::finish() {
    countdown_ = 0;
    endSetupOutput(interface_.handle());
}

}  // namespace setup
