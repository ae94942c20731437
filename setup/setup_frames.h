#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dmx/universe.h"

namespace setup {

// Setup frames are DMX512 frames whose start codes tell the fixtures to take
// them as setup data instead of levels. The fixtures answer nothing.
inline constexpr std::uint8_t kBlankFrameStartCode = 0xFE;
inline constexpr std::uint8_t kSlotFrameStartCode = 0xFD;
inline constexpr std::uint8_t kFirstAddressFrameStartCode = 0xFC;
inline constexpr std::uint8_t kSetupSecondModeByte = 0x00;
inline constexpr std::uint16_t kBlankFrameLength = dmx::kChannelCount;
inline constexpr std::uint16_t kSlotFrameLength = dmx::kChannelCount;
// Address high byte, then low byte.
inline constexpr std::uint16_t kFirstAddressFrameLength = 2;

inline constexpr int kLowestAddress = 1;
inline constexpr int kHighestAddress = static_cast<int>(dmx::kChannelCount);

// The slot frame: one slot of three channels per fixture (address high byte,
// address low byte, select channel). 170 slots fill 510 channels; the last two
// belong to no slot. Fixture number n is slot n - 1.
inline constexpr int kSlotCount = 170;
inline constexpr int kChannelsPerSlot = 3;
inline constexpr int kSelectChannelInSlot = 2;
inline constexpr std::uint8_t kSlotSelected = 255;
inline constexpr std::uint8_t kSlotNotSelected = 0;
// A slot whose address channels hold 0 has had no address set.
inline constexpr int kNoAddress = 0;

struct AddressBytes {
    std::uint8_t high;
    std::uint8_t low;
    bool operator==(const AddressBytes&) const = default;
};

// The fixtures read the two address frames differently: the first-address
// frame carries address - 1 (0 .. 511), the slot frame the address itself.
AddressBytes firstAddressBytes(int address);
AddressBytes slotAddressBytes(int address);

constexpr int slotAddressChannel(int slot) {
    return slot * kChannelsPerSlot;
}
constexpr int slotSelectChannel(int slot) {
    return slot * kChannelsPerSlot + kSelectChannelInSlot;
}

// Addresses as a slot-frame buffer records them; kNoAddress where none is set.
int recordedAddress(std::span<const std::uint8_t> slots, int slot);
void recordAddress(dmx::UniverseBuffer& buffer, int slot, int address);

// What a fixture reads off the line in the two address frames.
struct SlotFrameReading {
    std::vector<int> litSlots;  // slots whose select channel is on
    struct Address {
        int slot;
        int address;
    };
    std::vector<Address> addresses;  // slots with an address set, in slot order
};
// Nullopt when the slots are not a slot frame's length.
std::optional<SlotFrameReading> readSlotFrame(std::span<const std::uint8_t> slots);
// The first address the frame carries, or nullopt when the slots are not a
// first-address frame's length.
std::optional<int> readFirstAddressFrame(std::span<const std::uint8_t> slots);

// Run when the manual or the standard setup is created: zeroes the buffer,
// loads it into the interface's frame as pages 0 to 3 and selects the blank
// setup frame, so every channel a later frame does not set goes out as 0.
void prepareBlankSetupFrame(ParlecInterface* interface, dmx::UniverseBuffer& buffer);

void selectSlotFrame(ParlecInterface* interface);
void selectFirstAddressFrame(ParlecInterface* interface);

// Ends the setup frames when a setup dialog goes.
void endSetupOutput(ParlecInterface* interface);

}  // namespace setup
