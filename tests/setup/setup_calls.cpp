/*
 * Turns the raw reports and line frames recorded by the simulated interface into short text lines
 * that tests can compare as lists. A report is first sorted by size and id into command or page,
 * and a command is decoded only if its checksum holds. Whatever does not fit is written as hex, so
 * an unexpected report shows up as a difference instead of being dropped. The functions keep no
 * state and leave the order of the records as it is.
 */
#include "tests/setup/setup_calls.h"

#include <algorithm>
#include <cstdio>

#include "parlec/parlec.h"
#include "tests/support/bus_fixture.h"

namespace setup_testing {

namespace {

// The checksum is the last byte of a command report and is not part of its own sum.
constexpr std::size_t kChecksumByte = PARLEC_COMMAND_REPORT_SIZE - 1;
constexpr std::size_t kPageHeaderSize = 2;

// Adds up the bytes before the checksum, report id included, and keeps the low eight bits: a sum
// of 0x101 is stored as 0x01.
bool checksumMatches(const sim::Bytes& report) {
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < kChecksumByte; ++i) {
        sum = static_cast<std::uint8_t>(sum + report[i]);
    }
    return sum == report[kChecksumByte];
}

// Low byte first, so 00 02 reads as 512. This is the reverse of the address bytes that the setup
// puts into the frame.
int word(const sim::Bytes& report, std::size_t at) {
    return report[at] | (report[at + 1] << 8);
}

std::string channelValue(const sim::Bytes& report) {
    return std::to_string(word(report, 2)) + "=" + std::to_string(report[4]);
}

// The checksum comes first, so a damaged report is never shown as a valid command. A good one has
// its command in byte 1 and its arguments from byte 2.
std::string describeCommand(const sim::Bytes& report) {
    if (!checksumMatches(report)) {
        return "bad checksum " + testing_support::hex(report);
    }
    switch (report[1]) {
        case PARLEC_CMD_STAND_BY:
            return "stand-by";
        case PARLEC_CMD_START:
            return "start";
        case PARLEC_CMD_SET_CHANNEL:
            return "set " + channelValue(report);
        case PARLEC_CMD_START_WITH_CHANNEL:
            return "start with " + channelValue(report);
        case PARLEC_CMD_TRANSMIT_MODE:
            // Two bytes stay hex and the word after them is decimal: FE 00 00 02 gives "mode FE 00
            // 512".
            return "mode " + testing_support::hex({report.begin() + 2, report.begin() + 4}) + " " +
                   std::to_string(word(report, 4));
        default:
            return testing_support::hex(report);
    }
}

// Byte 1 holds both the page number and the start flag, so the flag is masked off before the
// number is printed. A page with a single non-zero byte is written out in full.
std::string describePage(const sim::Bytes& report) {
    const bool zeros =
        std::all_of(report.begin() + kPageHeaderSize, report.end(), [](auto b) { return b == 0; });
    const std::string start = (report[1] & PARLEC_PAGE_START_FLAG) != 0 ? " with start" : "";
    const int page = report[1] & ~PARLEC_PAGE_START_FLAG;
    return "page " + std::to_string(page) + start + ": " +
           (zeros ? "zeros"
                  : testing_support::hex({report.begin() + kPageHeaderSize, report.end()}));
}

}  // namespace

// Size and id must both match, which also guarantees that the fixed offsets read by the helpers
// lie inside the report.
std::string describe(const sim::Bytes& report) {
    if (report.size() == PARLEC_COMMAND_REPORT_SIZE && report[0] == PARLEC_COMMAND_REPORT_ID) {
        return describeCommand(report);
    }
    if (report.size() == PARLEC_PAGE_REPORT_SIZE && report[0] == PARLEC_PAGE_REPORT_ID) {
        return describePage(report);
    }
    return testing_support::hex(report);
}

std::vector<std::string> calls(const sim::VirtualDmxInterface& device) {
    std::vector<std::string> lines;
    for (const sim::Bytes& report : device.sentReports()) {
        lines.push_back(describe(report));
    }
    return lines;
}

std::vector<std::string> callsBesidesStarts(const sim::VirtualDmxInterface& device) {
    std::vector<std::string> lines = calls(device);
    // Removes only lines that are exactly "start"; "start with 14=255" stays.
    std::erase(lines, "start");
    return lines;
}

std::vector<std::string> blankOpenSequence() {
    return {"page 0: zeros", "page 1: zeros", "page 2: zeros", "page 3: zeros", "mode FE 00 512"};
}

// A frame shorter than the requested number of slots is shown whole, as the copy is limited to
// what it holds.
std::vector<std::string> frameHeads(const sim::VirtualDmxInterface& device, std::size_t slots) {
    std::vector<std::string> heads;
    for (const sim::FrameRecord& frame : device.frames()) {
        const std::size_t shown = std::min(slots, frame.dmxSlots.size());
        sim::Bytes head(1 + shown);
        head[0] = frame.startCode;
        std::copy_n(frame.dmxSlots.begin(), shown, head.begin() + 1);
        heads.push_back(testing_support::hex(head));
    }
    return heads;
}

}  // namespace setup_testing
