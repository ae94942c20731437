// Frames on the line told in words, as the DMX line window shows them.
#include "dmxline/frame_description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/firmware/firmware_files.h"

namespace {

using firmware_test::frameBytes;
using firmware_test::kKnownFrames;
using Lines = std::vector<std::string>;

// The start code is kept apart from the slots, so slot index 0 is channel 1. Each entry of lines
// is one line of the window's description.
struct DescriptionCase {
    const char* name;
    std::uint8_t startCode;
    std::vector<std::uint8_t> slots;
    Lines lines;
};

TEST(FrameDescription, EachKindOfFrameIsToldAsAFixtureReadsIt) {
    std::vector<std::uint8_t> levels(512, 0);
    // Two levels above 0, one of them far into the frame, give the count of 2 expected for the
    // first case.
    levels[0] = 255;
    levels[141] = 7;
    std::vector<std::uint8_t> slotFrame(512, 0);
    // Slots 12 to 14 belong to fixture 5: the address 0x012C = 300, high byte first, then 255 for
    // selected.
    slotFrame[12] = 0x01;
    slotFrame[13] = 0x2C;
    slotFrame[14] = 255;
    // Frames whose checks were worked out by hand, so that a fault in how the
    // window judges them shows.
    auto corrupted = frameBytes(kKnownFrames[1]);
    // One byte is inverted where it leaves the described fields readable. The text therefore
    // matches the intact frame in all but the verdict on the checks.
    corrupted[100] ^= 0xFF;
    // The known frames fit together: 512 bytes at offset 0 and 488 at offset 512 make the block
    // length of 1000 in the end frame. A first address is sent less one, so 0x01 0x00 = 256 reads
    // as 257.
    const DescriptionCase cases[] = {
        {"channel levels",
         0x00,
         levels,
         {"Channel levels (null start code)", "2 of 512 channels above 0"}},
        {"upgrade data frame",
         0xF9,
         frameBytes(kKnownFrames[1]),
         {"Upgrade data frame", "file code 0A 0B 0C, block codes 0x02 0x03",
          "block offset 512, 488 data bytes", "checks hold"}},
        {"upgrade block end frame",
         0xF9,
         frameBytes(kKnownFrames[2]),
         {"Upgrade block end frame", "file code 0A 0B 0C, block codes 0x02 0x03",
          "block length 1000, end value 11 22 33 44", "checks hold"}},
        {"upgrade idle frame",
         0xF9,
         firmware_test::idleFrame(),
         {"Upgrade idle frame", "checks hold"}},
        {"corrupted upgrade frame",
         0xF9,
         corrupted,
         {"Upgrade data frame", "file code 0A 0B 0C, block codes 0x02 0x03",
          "block offset 512, 488 data bytes", "checks DO NOT hold"}},
        {"blank setup frame",
         0xFE,
         std::vector<std::uint8_t>(512, 0),
         {"Blank setup frame", "all 512 channels 0"}},
        {"slot frame",
         0xFD,
         slotFrame,
         {"Slot frame: 170 fixture slots", "selected: fixture 5", "addresses: fixture 5 at 300"}},
        {"first-address frame", 0xFC, {0x01, 0x00}, {"First-address frame", "first address 257"}},
        {"another start code",
         0x17,
         {1, 2, 3},
         {"Start code 0x17: not one of this program's frames"}},
    };
    for (const DescriptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dmxline::describeFrame(c.startCode, c.slots), c.lines);
    }
}

}  // namespace
