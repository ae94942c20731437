/*
 * Does the arithmetic of an address entry pair without touching a widget. Scroll requests become a
 * new position, with steps stopping at 0 and at the maximum, and edit text becomes a number with a
 * verdict. Nothing is kept between calls, so the caller passes in the current position each time.
 */
#include "setup/address_entry.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace setup {

namespace {

constexpr int kLowestNumber = 1;
constexpr int kDecimalBase = 10;

// Compares before subtracting because the result is 16 bits wide: 4 less 10 gives 0, where a
// wrapped difference would be 65530.
std::uint16_t stepDown(std::uint16_t position, std::uint16_t step) {
    return position > step ? static_cast<std::uint16_t>(position - step) : 0;
}

// The sum is formed as an int, so it cannot wrap before it is cut: 505 + 10 = 515 becomes 511 when
// that is the maximum.
std::uint16_t stepUp(std::uint16_t position, std::uint16_t step, std::uint16_t maximum) {
    return static_cast<std::uint16_t>(std::min<int>(position + step, maximum));
}

std::uint16_t target(std::uint16_t position, std::uint16_t maximum, ScrollCode code,
                     std::uint16_t thumbPosition) {
    switch (code) {
        case ScrollCode::LineLeft:
            return stepDown(position, 1);
        case ScrollCode::LineRight:
            return stepUp(position, 1, maximum);
        case ScrollCode::PageLeft:
            return stepDown(position, kPageMove);
        case ScrollCode::PageRight:
            return stepUp(position, kPageMove, maximum);
        case ScrollCode::ThumbTrack:
            return std::min(thumbPosition, maximum);
        case ScrollCode::ThumbPosition:
        case ScrollCode::Top:
        case ScrollCode::Bottom:
        case ScrollCode::EndScroll:
            break;
    }
    return position;
}

// The value of the leading digits, held at INT_MAX once it gets that far.
int leadingNumber(std::string_view text) {
    constexpr std::int64_t kCeiling = std::numeric_limits<int>::max();
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        // Capping after each digit keeps the next multiplication well inside 64 bits, however many
        // digits follow.
        value = std::min(value * kDecimalBase + (c - '0'), kCeiling);
    }
    return static_cast<int>(value);
}

}  // namespace

std::optional<std::uint16_t> scrolledPosition(std::uint16_t position, std::uint16_t maximum,
                                              ScrollCode code, std::uint16_t thumbPosition) {
    const std::uint16_t next = target(position, maximum, code, thumbPosition);
    if (next == position) {
        return std::nullopt;
    }
    return next;
}

// With a highest number of 512, "12x" is in range as 12, while "0", "-5" and "513" are out of
// range.
EntryReading readEntry(std::string_view text, int highestNumber) {
    if (text.empty()) {
        return {EntryCheck::Empty, 0};
    }
    const int number = leadingNumber(text);
    if (number < kLowestNumber || number > highestNumber) {
        return {EntryCheck::OutOfRange, number};
    }
    return {EntryCheck::InRange, number};
}

}  // namespace setup
