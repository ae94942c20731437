/*
 * Turns a start code and its slots into lines of text, the first saying what kind of frame it is
 * and the rest giving details. `describeFrame` picks a describer by start code; the upgrade, slot
 * and first-address describers leave the parsing to the firmware and setup readers and only word
 * the result. When a reader rejects the slots, the text says so and gives their number, so a
 * malformed frame still yields a description.
 */
#include "dmxline/frame_description.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "dmx/universe.h"
#include "firmware/upgrade_frame.h"
#include "firmware/upgrade_transfer.h"
#include "setup/setup_frames.h"

namespace dmxline {

namespace {

// A slot frame can carry 170 addresses; the window names the first ones.
constexpr std::size_t kAddressesNamed = 12;

// Bytes 0x0A and 0xFF give "0A FF"; an empty span gives an empty string.
std::string hexBytes(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        // Room for two digits and the terminating null; a byte never needs more than two.
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += (text.empty() ? "" : " ") + std::string(digits);
    }
    return text;
}

// Slots count from 0 and fixtures from 1, so slot 0 is "fixture 1".
std::string fixtureName(int slot) {
    return "fixture " + std::to_string(slot + 1);
}

std::vector<std::string> describeLevels(std::span<const std::uint8_t> slots) {
    const auto lit =
        std::count_if(slots.begin(), slots.end(), [](std::uint8_t level) { return level != 0; });
    return {"Channel levels (null start code)",
            std::to_string(lit) + " of " + std::to_string(slots.size()) + " channels above 0"};
}

std::vector<std::string> describeUpgradeFrame(std::span<const std::uint8_t> slots) {
    // The start code alone does not make an upgrade frame: the reader can still find that the
    // slots do not form one.
    const auto reading = firmware::readUpgradeFrame(slots);
    if (!reading.has_value()) {
        return {"Upgrade start code, but not an upgrade frame (" + std::to_string(slots.size()) +
                " slots)"};
    }
    std::vector<std::string> lines;
    // Built once for the data and block end cases; an idle frame's description leaves it out.
    const std::string header = "file code " + hexBytes(reading->header.fileCode) +
                               ", block codes " + hexByte(reading->header.blockCodeA) + " " +
                               hexByte(reading->header.blockCodeB);
    // The block offset and chunk length are shown for data frames only, the block length and end
    // value for block ends only.
    switch (reading->kind) {
        case firmware::FrameReading::Kind::Idle:
            lines.push_back("Upgrade idle frame");
            break;
        case firmware::FrameReading::Kind::Data:
            lines.push_back("Upgrade data frame");
            lines.push_back(header);
            lines.push_back("block offset " + std::to_string(reading->blockOffset) + ", " +
                            std::to_string(reading->chunkLength) + " data bytes");
            break;
        case firmware::FrameReading::Kind::BlockEnd:
            lines.push_back("Upgrade block end frame");
            lines.push_back(header);
            lines.push_back("block length " + std::to_string(reading->blockLength) +
                            ", end value " + hexBytes(reading->endValue));
            break;
    }
    // Added for all three kinds, idle included. A failed check does not hide the fields above, so
    // they may hold damaged values.
    lines.push_back(reading->checksHold ? "checks hold" : "checks DO NOT hold");
    return lines;
}

std::vector<std::string> describeBlankFrame(std::span<const std::uint8_t> slots) {
    // `all_of` is true for an empty span, so a frame without slots reads as "all 0 channels 0".
    const bool blank =
        std::all_of(slots.begin(), slots.end(), [](std::uint8_t slot) { return slot == 0; });
    return {"Blank setup frame", blank ? "all " + std::to_string(slots.size()) + " channels 0"
                                       : "but not every channel is 0"};
}

std::vector<std::string> describeSlotFrame(std::span<const std::uint8_t> slots) {
    const auto reading = setup::readSlotFrame(slots);
    if (!reading.has_value()) {
        return {"Slot frame start code, but " + std::to_string(slots.size()) + " slots"};
    }
    std::vector<std::string> lines{"Slot frame: 170 fixture slots"};
    std::string lit = "selected: ";
    if (reading->litSlots.empty()) {
        lit += "none";
    }
    // Each selected fixture is named, however many there are; the limit of 12 applies only to the
    // addresses below.
    for (std::size_t i = 0; i < reading->litSlots.size(); ++i) {
        lit += (i == 0 ? "" : ", ") + fixtureName(reading->litSlots[i]);
    }
    lines.push_back(lit);
    std::string addresses = "addresses: ";
    if (reading->addresses.empty()) {
        addresses += "none set";
    }
    // Both bounds are needed: the list may be shorter than the limit. With 170 addresses, 12 are
    // named and the tail reads ", and 158 more"; with exactly 12 there is no tail.
    for (std::size_t i = 0; i < reading->addresses.size() && i < kAddressesNamed; ++i) {
        addresses += (i == 0 ? "" : ", ") + fixtureName(reading->addresses[i].slot) + " at " +
                     std::to_string(reading->addresses[i].address);
    }
    if (reading->addresses.size() > kAddressesNamed) {
        addresses +=
            ", and " + std::to_string(reading->addresses.size() - kAddressesNamed) + " more";
    }
    lines.push_back(addresses);
    return lines;
}

std::vector<std::string> describeFirstAddressFrame(std::span<const std::uint8_t> slots) {
    const auto address = setup::readFirstAddressFrame(slots);
    // Tested before the value is dereferenced below; an empty result means the slots could not be
    // read as this frame.
    if (!address.has_value()) {
        return {"First-address start code, but " + std::to_string(slots.size()) + " slots"};
    }
    return {"First-address frame", "first address " + std::to_string(*address)};
}

}  // namespace

std::string hexByte(std::uint8_t value) {
    char digits[8];
    // The "0x" is literal text so that it stays lower case while the digits are upper case: 10
    // gives "0x0A".
    std::snprintf(digits, sizeof digits, "0x%02X", value);
    return digits;
}

std::vector<std::string> describeFrame(std::uint8_t startCode,
                                       std::span<const std::uint8_t> slots) {
    // The start codes must all differ, since equal case labels do not compile. A new kind of frame
    // needs its own case here, or it is described as foreign.
    switch (startCode) {
        case dmx::kNullStartCode:
            return describeLevels(slots);
        case firmware::kUpgradeStartCode:
            return describeUpgradeFrame(slots);
        case setup::kBlankFrameStartCode:
            return describeBlankFrame(slots);
        case setup::kSlotFrameStartCode:
            return describeSlotFrame(slots);
        case setup::kFirstAddressFrameStartCode:
            return describeFirstAddressFrame(slots);
        default:
            // Unknown codes get a line too, so the result is never empty.
            return {"Start code " + hexByte(startCode) + ": not one of this program's frames"};
    }
}

}  // namespace dmxline
