#include "setup/setup_frames.h"

#include <array>

#include "dmx/byte_order.h"
#include "parlec/parlec.h"

namespace setup {

namespace {

AddressBytes bytesOf(std::uint16_t value) {
    std::array<std::uint8_t, dmx::kWordBytes> bytes{};
    dmx::putBigEndian16(bytes, 0, value);
    return {bytes[0], bytes[1]};
}

}  // namespace

AddressBytes firstAddressBytes(int address) {
    // Address 1 becomes bytes 0, 0 and address 512 becomes 1, 255, as 511 is 0x01FF.
    return bytesOf(static_cast<std::uint16_t>(address - kLowestAddress));
}

AddressBytes slotAddressBytes(int address) {
    return bytesOf(static_cast<std::uint16_t>(address));
}

int recordedAddress(std::span<const std::uint8_t> slots, int slot) {
    const auto channel = static_cast<std::size_t>(slotAddressChannel(slot));
    return dmx::getBigEndian16(slots, channel);
}

std::optional<SlotFrameReading> readSlotFrame(std::span<const std::uint8_t> slots) {
    if (slots.size() != kSlotFrameLength) {
        return std::nullopt;
    }
    SlotFrameReading reading;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const int address = recordedAddress(slots, slot);
        if (address != kNoAddress) {
            reading.addresses.push_back({slot, address});
        }
        // Judged apart from the address, so a slot can land in both lists, in one or in neither.
        // Any nonzero level counts as lit, not just 255.
        if (slots[static_cast<std::size_t>(slotSelectChannel(slot))] != kSlotNotSelected) {
            reading.litSlots.push_back(slot);
        }
    }
    return reading;
}

std::optional<int> readFirstAddressFrame(std::span<const std::uint8_t> slots) {
    if (slots.size() != kFirstAddressFrameLength) {
        return std::nullopt;
    }
    return dmx::getBigEndian16(slots, 0) + kLowestAddress;
}

void recordAddress(dmx::UniverseBuffer& buffer, int slot, int address) {
    const auto channel = static_cast<std::size_t>(slotAddressChannel(slot));
    const AddressBytes bytes = slotAddressBytes(address);
    // Slot 2 with address 300 gets 1 in channel 6 and 44 in channel 7; its select channel 8 stays
    // as it was.
    buffer[channel] = bytes.high;
    buffer[channel + 1] = bytes.low;
}

void prepareBlankSetupFrame(ParlecInterface* interface, dmx::UniverseBuffer& buffer) {
    buffer.fill(0);
    dmx::sendUniversePages(interface, buffer);
    dmx::selectTransmitMode(interface, kBlankFrameStartCode, kSetupSecondModeByte,
                            kBlankFrameLength);
}

void selectSlotFrame(ParlecInterface* interface) {
    dmx::selectTransmitMode(interface, kSlotFrameStartCode, kSetupSecondModeByte, kSlotFrameLength);
}

void selectFirstAddressFrame(ParlecInterface* interface) {
    dmx::selectTransmitMode(interface, kFirstAddressFrameStartCode, kSetupSecondModeByte,
                            kFirstAddressFrameLength);
}

void endSetupOutput(ParlecInterface* interface) {
    ParlecInterfaceStandBy(interface);
}

}  // namespace setup
