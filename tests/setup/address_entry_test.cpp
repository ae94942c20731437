// The address entry pair's rules: how its scroll bar moves, and how the number
// typed into its edit is read.
#include "setup/address_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using setup::EntryCheck;
using setup::ScrollCode;

// Each row is one call of scrolledPosition with its four arguments. An empty expected value means
// the move asks for no change, and it is kept apart from 0 because 0 is a real position, the left
// end of the bar.
struct ScrollCase {
    const char* name;
    std::uint16_t position;
    std::uint16_t maximum;
    ScrollCode code;
    std::uint16_t thumb;
    std::optional<std::uint16_t> expected;
};

TEST(AddressEntryPair, ScrollMovesStopAtBothEndsAndOnlyLineAndPageMovesAndTheTrackChangeIt) {
    // An empty optional, not an optional holding 0: page left from 5 must give 0, while page left
    // from 0 must give this.
    constexpr std::optional<std::uint16_t> kStays;
    const ScrollCase cases[] = {
        {"line left from 0", 0, 511, ScrollCode::LineLeft, 0, kStays},
        {"line left", 7, 511, ScrollCode::LineLeft, 0, 6},
        {"line right", 7, 511, ScrollCode::LineRight, 0, 8},
        {"line right at the maximum", 511, 511, ScrollCode::LineRight, 0, kStays},
        {"line right at the fixture maximum", 169, 169, ScrollCode::LineRight, 0, kStays},
        {"page left from 5", 5, 511, ScrollCode::PageLeft, 0, 0},
        {"page left from 10", 10, 511, ScrollCode::PageLeft, 0, 0},
        {"page left from 0", 0, 511, ScrollCode::PageLeft, 0, kStays},
        {"page left", 300, 511, ScrollCode::PageLeft, 0, 290},
        {"page right from 505", 505, 511, ScrollCode::PageRight, 0, 511},
        {"page right from 165 of 169", 165, 169, ScrollCode::PageRight, 0, 169},
        {"page right at the maximum", 511, 511, ScrollCode::PageRight, 0, kStays},
        {"page right", 0, 511, ScrollCode::PageRight, 0, 10},
        {"thumb track", 0, 511, ScrollCode::ThumbTrack, 99, 99},
        {"thumb track to the right end", 3, 511, ScrollCode::ThumbTrack, 511, 511},
        {"thumb track where it is", 42, 511, ScrollCode::ThumbTrack, 42, kStays},
        {"thumb track beyond the maximum", 3, 169, ScrollCode::ThumbTrack, 200, 169},
        {"thumb position", 42, 511, ScrollCode::ThumbPosition, 7, kStays},
        {"top", 42, 511, ScrollCode::Top, 0, kStays},
        {"bottom", 42, 511, ScrollCode::Bottom, 0, kStays},
        {"end scroll", 42, 511, ScrollCode::EndScroll, 0, kStays},
    };
    for (const ScrollCase& c : cases) {
        // Line moves step by 1 and page moves by 10, cut off at 0 and at the maximum: 505 + 10
        // stops at 511, and 5 - 10 must give 0 although the unsigned type cannot hold -5. The
        // thumb value counts for ThumbTrack alone, so ThumbPosition with thumb 7 leaves 42 as it
        // is.
        EXPECT_EQ(setup::scrolledPosition(c.position, c.maximum, c.code, c.thumb), c.expected)
            << c.name;
    }
}

struct ReadCase {
    std::string text;
    // The upper bound is inclusive, so with 170 the text "170" passes and "171" does not. The
    // lower bound is 1 in all rows, which is why "0" is out of range.
    int highestNumber;
    EntryCheck check;
    int number;  // compared when in range
};

TEST(AddressEntryPair, ReadsTheLeadingDigitsAndNeverWrapsATooLargeNumberIntoRange) {
    const ReadCase cases[] = {
        {"", 512, EntryCheck::Empty, 0},
        {"1", 512, EntryCheck::InRange, 1},
        {"512", 512, EntryCheck::InRange, 512},
        {"0005", 512, EntryCheck::InRange, 5},
        {"12abc", 512, EntryCheck::InRange, 12},
        {"0", 512, EntryCheck::OutOfRange, 0},
        {"513", 512, EntryCheck::OutOfRange, 0},
        {"abc", 512, EntryCheck::OutOfRange, 0},
        {"170", 170, EntryCheck::InRange, 170},
        {"171", 170, EntryCheck::OutOfRange, 0},
        // 2^32 + 1 would wrap to 1, 2^31 to a negative number.
        {"4294967297", 512, EntryCheck::OutOfRange, 0},
        {"2147483648", 170, EntryCheck::OutOfRange, 0},
        {"99999999999999999999999999999999999999", 512, EntryCheck::OutOfRange, 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        const setup::EntryReading reading = setup::readEntry(c.text, c.highestNumber);
        // Empty is kept for a text with no characters. "abc" has characters but no leading digits
        // and counts as OutOfRange, while "12abc" is read as 12 because reading stops at the first
        // letter.
        EXPECT_EQ(reading.check, c.check);
        if (c.check == EntryCheck::InRange) {
            EXPECT_EQ(reading.number, c.number);
        }
    }
}

}  // namespace
