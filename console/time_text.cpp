/*
 * Writes tenths of a second in the console's notation, and a chase speed by way of its tick count.
 */
#include "console/time_text.h"

#include "console/console_tick.h"

namespace console {

namespace {
constexpr std::uint32_t kTenthsPerSecond = 10;
constexpr std::uint32_t kTenthsPerMinute = 600;
constexpr std::uint32_t kMillisecondsPerTenth = 100;
}  // namespace

std::string timeText(std::uint32_t tenths) {
    const std::uint32_t minutes = tenths / kTenthsPerMinute;
    // 755 tenths: 155 remain after one minute, which makes 15 seconds.
    const std::uint32_t seconds = tenths % kTenthsPerMinute / kTenthsPerSecond;
    return std::to_string(minutes) + "'" + std::to_string(seconds) + "." +
           std::to_string(tenths % kTenthsPerSecond) + "\"";
}

std::string stepTimeText(std::uint16_t chaseSpeed) {
    const auto milliseconds =
        stepTicks(chaseSpeed) * static_cast<std::uint32_t>(kConsoleTickPeriod.count());
    // Half a tenth is added first: 149 ms gives 1, 150 ms gives 2.
    return timeText((milliseconds + kMillisecondsPerTenth / 2) / kMillisecondsPerTenth);
}

}  // namespace console
