#include "console/time_text.h"

namespace console {

namespace {
constexpr std::uint32_t kTenthsPerSecond = 10;
constexpr std::uint32_t kTenthsPerMinute = 600;
}  // namespace

std::string timeText(std::uint32_t tenths) {
    const std::uint32_t minutes = tenths / kTenthsPerMinute;
    const std::uint32_t seconds = tenths % kTenthsPerMinute / kTenthsPerSecond;
    return std::to_string(minutes) + "'" + std::to_string(seconds) + "." +
           std::to_string(tenths % kTenthsPerSecond) + "\"";
}

}  // namespace console
