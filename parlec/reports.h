#pragma once

#include <array>
#include <cstdint>

#include "parlec/parlec.h"

namespace parlec {

using CommandReport = std::array<std::uint8_t, PARLEC_COMMAND_REPORT_SIZE>;
using PageReport = std::array<std::uint8_t, PARLEC_PAGE_REPORT_SIZE>;

inline constexpr std::size_t kCommandArgumentCount = 5;
inline constexpr std::size_t kChecksumIndex = PARLEC_COMMAND_REPORT_SIZE - 1;

// Low 8 bits of the sum of bytes 0 to 6, the report number included.
std::uint8_t commandChecksum(const CommandReport& report);

// Arguments are cut to their low 8 bits; bytes a command does not set stay 0.
CommandReport buildCommandReport(std::int32_t code,
                                 const std::array<std::int32_t, kCommandArgumentCount>& arguments);

// A 16-bit field of a command: low byte first, bits above 15 dropped.
std::array<std::int32_t, 2> splitWord(std::int32_t word);

PageReport buildPageReport(std::uint8_t pageByte, const std::uint8_t* page142);

}  // namespace parlec
