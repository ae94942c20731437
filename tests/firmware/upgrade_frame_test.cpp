// Reading upgrade frames back off the line, as the DMX line window shows them.
#include "firmware/upgrade_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using firmware::FrameReading;

std::vector<std::uint8_t> onTheLine(firmware::UpgradeFrame frame) {
    firmware::sealFrame(frame);
    return {frame.begin(), frame.begin() + firmware::kFrameLength};
}

const firmware::FrameHeader kHeader{{0x0A, 0x0B, 0x0C}, 0x02, 0x03};

TEST(UpgradeFrameReading, GivesBackWhatEachKindOfFrameWasMadeOf) {
    const std::vector<std::uint8_t> chunk(488, 0x5A);
    const auto data =
        firmware::readUpgradeFrame(onTheLine(firmware::makeDataFrame(kHeader, 512, chunk)));
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->kind, FrameReading::Kind::Data);
    EXPECT_EQ(data->header.fileCode, kHeader.fileCode);
    EXPECT_EQ(data->header.blockCodeA, 0x02);
    EXPECT_EQ(data->header.blockCodeB, 0x03);
    EXPECT_EQ(data->blockOffset, 512U);
    EXPECT_EQ(data->chunkLength, 488U);
    EXPECT_TRUE(data->checksHold);

    const auto end = firmware::readUpgradeFrame(
        onTheLine(firmware::makeBlockEndFrame(kHeader, 1000, {1, 2, 3, 4})));
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->kind, FrameReading::Kind::BlockEnd);
    EXPECT_EQ(end->blockLength, 1000U);
    EXPECT_EQ(end->endValue, (firmware::BlockEndValue{1, 2, 3, 4}));
    EXPECT_TRUE(end->checksHold);

    const auto idle = firmware::readUpgradeFrame(onTheLine(firmware::makeIdleFrame()));
    ASSERT_TRUE(idle.has_value());
    EXPECT_EQ(idle->kind, FrameReading::Kind::Idle);
    EXPECT_TRUE(idle->checksHold);
}

TEST(UpgradeFrameReading, AnyChangedByteBreaksTheChecks) {
    const std::vector<std::uint8_t> chunk(100, 0x11);
    const auto sealed = onTheLine(firmware::makeDataFrame(kHeader, 0, chunk));
    for (const std::size_t changed : {std::size_t{3}, std::size_t{12}, std::size_t{300},
                                      std::size_t{524}, std::size_t{540}, std::size_t{558}}) {
        auto corrupted = sealed;
        corrupted[changed] ^= 0x01;
        const auto reading = firmware::readUpgradeFrame(corrupted);
        ASSERT_TRUE(reading.has_value()) << changed;
        EXPECT_FALSE(reading->checksHold) << changed;
    }
}

TEST(UpgradeFrameReading, OtherFramesAreNotUpgradeFrames) {
    EXPECT_FALSE(firmware::readUpgradeFrame(std::vector<std::uint8_t>(512, 0)).has_value());
    std::vector<std::uint8_t> unmarked(firmware::kFrameLength, 0);
    EXPECT_FALSE(firmware::readUpgradeFrame(unmarked).has_value());
}

}  // namespace
