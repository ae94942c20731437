// Upgrade frames as the transfer builds them and as the DMX line window reads
// them back, judged against frames whose checks were worked out by hand.
#include "firmware/upgrade_frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/firmware/firmware_files.h"
#include "tests/support/bus_fixture.h"

namespace {

using firmware::FrameReading;
using firmware_test::Bytes;
using firmware_test::frameBytes;
using firmware_test::kKnownFrames;
using firmware_test::KnownFrame;

// Works on its own copy of the frame, so the caller's stays unsealed. The result stops at
// kFrameLength bytes, the length of the hand-made frames it is compared with.
Bytes onTheLine(firmware::UpgradeFrame frame) {
    firmware::sealFrame(frame);
    return {frame.begin(), frame.begin() + firmware::kFrameLength};
}

const firmware::FrameHeader kKnownHeader{{0x0A, 0x0B, 0x0C}, 0x02, 0x03};

// A non-empty endTail marks a known frame as the block's end frame, which takes the whole block's
// length and end value. Otherwise dataFrom and dataCount pick the chunk out of the block, and
// together they must stay within its data, because subspan does not check them.
firmware::UpgradeFrame madeByTheProgram(const KnownFrame& known) {
    const firmware_test::TestBlock block = firmware_test::knownBlock();
    if (known.endTail[0] != '\0') {
        return firmware::makeBlockEndFrame(
            kKnownHeader, static_cast<std::uint32_t>(block.data.size()), block.endValue);
    }
    return firmware::makeDataFrame(
        kKnownHeader, static_cast<std::uint32_t>(known.dataFrom),
        std::span<const std::uint8_t>(block.data).subspan(known.dataFrom, known.dataCount));
}

TEST(UpgradeFrame, SealedFramesCarryTheChecksWorkedOutByHand) {
    for (const KnownFrame& known : kKnownFrames) {
        SCOPED_TRACE(known.name);
        const Bytes expected = frameBytes(known);
        const Bytes sealed = onTheLine(madeByTheProgram(known));
        EXPECT_EQ(testing_support::hex(sealed), testing_support::hex(expected));
        // The tests' own judge of the checks agrees with the hand-made frames.
        EXPECT_TRUE(firmware_test::checksHold(expected));
    }
    EXPECT_EQ(onTheLine(firmware::makeIdleFrame()), firmware_test::idleFrame());
}

TEST(UpgradeFrameReading, GivesBackWhatEachKindOfFrameWasMadeOf) {
    // The indexes rely on the order of the table: 1 is the block's second data frame and 2 its end
    // frame. The numbers tie together, since offset 512 plus 488 bytes gives the 1000 that the end
    // frame states.
    const auto data = firmware::readUpgradeFrame(frameBytes(kKnownFrames[1]));
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->kind, FrameReading::Kind::Data);
    EXPECT_EQ(data->header.fileCode, kKnownHeader.fileCode);
    EXPECT_EQ(data->header.blockCodeA, 0x02);
    EXPECT_EQ(data->header.blockCodeB, 0x03);
    EXPECT_EQ(data->blockOffset, 512U);
    EXPECT_EQ(data->chunkLength, 488U);
    EXPECT_TRUE(data->checksHold);

    const auto end = firmware::readUpgradeFrame(frameBytes(kKnownFrames[2]));
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->kind, FrameReading::Kind::BlockEnd);
    EXPECT_EQ(end->blockLength, 1000U);
    EXPECT_EQ(end->endValue, (firmware::BlockEndValue{0x11, 0x22, 0x33, 0x44}));
    EXPECT_TRUE(end->checksHold);

    const auto idle = firmware::readUpgradeFrame(firmware_test::idleFrame());
    ASSERT_TRUE(idle.has_value());
    EXPECT_EQ(idle->kind, FrameReading::Kind::Idle);
    EXPECT_TRUE(idle->checksHold);
}

TEST(UpgradeFrameReading, AnyChangedByteBreaksTheChecks) {
    const Bytes known = frameBytes(kKnownFrames[0]);
    // One position from each region: file code (3), data (12 and 300), header check (524), group
    // sums (540) and the upper byte of the frame sum (558). Byte 0 is left out because a frame
    // without its 0x01 mark gives no reading at all, while these must still be read and report
    // failed checks.
    for (const std::size_t changed : {std::size_t{3}, std::size_t{12}, std::size_t{300},
                                      std::size_t{524}, std::size_t{540}, std::size_t{558}}) {
        auto corrupted = known;
        corrupted[changed] ^= 0x01;
        const auto reading = firmware::readUpgradeFrame(corrupted);
        ASSERT_TRUE(reading.has_value()) << changed;
        EXPECT_FALSE(reading->checksHold) << changed;
        EXPECT_FALSE(firmware_test::checksHold(corrupted)) << changed;
    }
}

TEST(UpgradeFrameReading, OtherFramesAreNotUpgradeFrames) {
    EXPECT_FALSE(firmware::readUpgradeFrame(std::vector<std::uint8_t>(512, 0)).has_value());
    // This one has the full frame length, so the missing 0x01 at its start is what must get it
    // turned down.
    std::vector<std::uint8_t> unmarked(firmware::kFrameLength, 0);
    EXPECT_FALSE(firmware::readUpgradeFrame(unmarked).has_value());
}

}  // namespace
