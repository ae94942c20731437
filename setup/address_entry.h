#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace setup {

// An address entry pair is a numeric edit beside a scroll bar whose position p
// stands for the number p + 1. The scroll bar writes its number into the edit;
// typing into the edit leaves the scroll bar where it is. The edit's text is
// checked when the edit loses the focus.

// What a scroll bar asks for, in the terms of a horizontal bar.
enum class ScrollCode {
    LineLeft,
    LineRight,
    PageLeft,
    PageRight,
    ThumbTrack,     // dragging: the position follows the thumb
    ThumbPosition,  // the thumb released where the track already put it
    Top,
    Bottom,
    EndScroll,
};

inline constexpr std::uint16_t kPageMove = 10;

// The position after the move, or nothing when the position stays. Top and
// Bottom change nothing, so a Home or End key cannot jump to fixture 170 or
// address 512 by accident.
std::optional<std::uint16_t> scrolledPosition(std::uint16_t position, std::uint16_t maximum,
                                              ScrollCode code, std::uint16_t thumbPosition);

constexpr int numberAt(std::uint16_t position) {
    return position + 1;
}
constexpr std::uint16_t highestPosition(int highestNumber) {
    return static_cast<std::uint16_t>(highestNumber - 1);
}

enum class EntryCheck {
    Empty,       // nothing to check
    InRange,     // 1 .. the pair's highest number
    OutOfRange,  // the pair's message, then its reset text
};

struct EntryReading {
    EntryCheck check;
    int number;  // meaningful when in range
};

// Reads an edit's text as a decimal number from its leading digits (text that
// starts without one reads as 0). A number too large for an int is out of range
// however it would wrap.
EntryReading readEntry(std::string_view text, int highestNumber);

inline constexpr char kAddressRangeMessage[] = "DMX Address Must Range in 1 to 512";
inline constexpr char kFixtureRangeMessage[] = "Fixture Number Only From 1 to 170";

}  // namespace setup
