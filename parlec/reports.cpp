/*
 * Lays out the two kinds of outgoing HID report as fixed-size byte arrays; sending them is left to
 * the caller. A command report is filled in first and summed last, while a page report carries its
 * data without a checksum.
 */
#include "parlec/reports.h"

#include <algorithm>

namespace parlec {

namespace {
constexpr std::uint32_t kByteMask = 0xFF;
constexpr unsigned kBitsPerByte = 8;
}  // namespace

std::uint8_t commandChecksum(const CommandReport& report) {
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < kChecksumIndex; ++i) {
        sum = static_cast<std::uint16_t>(sum + report[i]);
    }
    return static_cast<std::uint8_t>(sum & kByteMask);
}

CommandReport buildCommandReport(std::int32_t code,
                                 const std::array<std::int32_t, kCommandArgumentCount>& arguments) {
    CommandReport report{};
    report[0] = PARLEC_COMMAND_REPORT_ID;
    report[1] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(code) & kByteMask);
    for (std::size_t i = 0; i < kCommandArgumentCount; ++i) {
        report[2 + i] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(arguments[i]) & kByteMask);
    }
    // Must stay the last write, because the sum covers bytes 0 to 6 as they stand: code 0x55 with
    // zero arguments gives 1 + 0x55 = 0x56.
    report[kChecksumIndex] = commandChecksum(report);
    return report;
}

// 0x1234 gives {0x34, 0x12}, and -1 gives {255, 255}.
std::array<std::int32_t, 2> splitWord(std::int32_t word) {
    const auto bits = static_cast<std::uint32_t>(word);
    return {static_cast<std::int32_t>(bits & kByteMask),
            static_cast<std::int32_t>((bits >> kBitsPerByte) & kByteMask)};
}

PageReport buildPageReport(std::uint8_t pageByte, const std::uint8_t* page142) {
    PageReport report{};
    report[0] = PARLEC_PAGE_REPORT_ID;
    report[1] = pageByte;
    // Always reads 142 bytes, filling report bytes 2 to 143.
    std::copy_n(page142, PARLEC_PAGE_SIZE, report.begin() + 2);
    return report;
}

}  // namespace parlec
