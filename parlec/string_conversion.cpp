/*
 * Narrows wide HID strings to 8-bit text, one byte per unit.
 */
#include "parlec/string_conversion.h"

#include <cstdint>

namespace parlec {

namespace {
constexpr std::uint32_t kFirstWideUnit = 256;
constexpr char kUnrepresentable = '?';
}  // namespace

std::string toEightBitText(const wchar_t* units, std::size_t maxUnits) {
    std::string text;
    // The bound is tested before the unit is read, so a buffer without a closing 0 is not overrun.
    for (std::size_t i = 0; i < maxUnits && units[i] != 0; ++i) {
        const auto unit = static_cast<std::uint32_t>(units[i]);
        text.push_back(unit < kFirstWideUnit ? static_cast<char>(unit) : kUnrepresentable);
    }
    return text;
}

}  // namespace parlec
