#include "firmware/upgrade_frame.h"

#include <algorithm>

namespace firmware {

namespace {

constexpr std::size_t kFileCodeOffset = 1;
constexpr std::size_t kBlockCodeAOffset = 4;
constexpr std::size_t kBlockCodeBOffset = 5;
constexpr std::size_t kBlockOffsetOffset = 6;
constexpr std::size_t kChunkLengthOffset = 10;
// Block end frame.
constexpr std::uint8_t kEndFrameMarker = 0xFF;
constexpr std::size_t kEndFrameMarkerSize = 4;
constexpr std::size_t kBlockLengthOffset = 516;
constexpr std::size_t kBlockLengthSize = 3;
constexpr std::size_t kEndValueOffset = 519;
constexpr std::size_t kEndBlockCodeBOffset = 523;
// Checks.
constexpr std::size_t kHeaderCheckOffset = kChecksOffset;
constexpr std::size_t kGroupSumsOffset = kChecksOffset + 1;
constexpr std::size_t kGroupSize = 16;
constexpr std::size_t kGroupCount = kDataAreaSize / kGroupSize;
constexpr std::size_t kFrameSumOffset = kGroupSumsOffset + kGroupCount;
constexpr unsigned kCheckBias = 255;
static_assert(kFrameSumOffset + 2 == kFrameLength);

void putLittleEndian(UpgradeFrame& frame, std::size_t at, std::uint32_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        frame[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

UpgradeFrame frameWithHeader(const FrameHeader& header) {
    UpgradeFrame frame{};
    frame[0] = kFrameMark;
    std::copy(header.fileCode.begin(), header.fileCode.end(), frame.begin() + kFileCodeOffset);
    frame[kBlockCodeAOffset] = header.blockCodeA;
    frame[kBlockCodeBOffset] = header.blockCodeB;
    return frame;
}

unsigned sumOf(const UpgradeFrame& frame, std::size_t first, std::size_t count) {
    unsigned sum = 0;
    for (std::size_t i = first; i < first + count; ++i) {
        sum += frame[i];
    }
    return sum;
}

}  // namespace

UpgradeFrame makeDataFrame(const FrameHeader& header, std::uint32_t blockOffset,
                           std::span<const std::uint8_t> chunk) {
    UpgradeFrame frame = frameWithHeader(header);
    const std::size_t length = std::min(chunk.size(), kDataAreaSize);
    putLittleEndian(frame, kBlockOffsetOffset, blockOffset, sizeof(std::uint32_t));
    putLittleEndian(frame, kChunkLengthOffset, static_cast<std::uint32_t>(length),
                    sizeof(std::uint16_t));
    std::copy_n(chunk.begin(), length, frame.begin() + kDataAreaOffset);
    return frame;
}

UpgradeFrame makeBlockEndFrame(const FrameHeader& header, std::uint32_t blockLength,
                               const BlockEndValue& endValue) {
    UpgradeFrame frame = frameWithHeader(header);
    std::fill_n(frame.begin() + kBlockOffsetOffset, kEndFrameMarkerSize, kEndFrameMarker);
    putLittleEndian(frame, kBlockLengthOffset, blockLength, kBlockLengthSize);
    std::copy(endValue.begin(), endValue.end(), frame.begin() + kEndValueOffset);
    frame[kEndBlockCodeBOffset] = header.blockCodeB;
    return frame;
}

UpgradeFrame makeIdleFrame() {
    UpgradeFrame frame{};
    frame[0] = kFrameMark;
    return frame;
}

void sealFrame(UpgradeFrame& frame) {
    const unsigned headerSum = sumOf(frame, 0, kDataAreaOffset);
    unsigned frameSum = headerSum;
    for (std::size_t group = 0; group < kGroupCount; ++group) {
        const unsigned groupSum = sumOf(frame, kDataAreaOffset + group * kGroupSize, kGroupSize);
        frame[kGroupSumsOffset + group] = static_cast<std::uint8_t>(groupSum);
        frameSum += groupSum;
    }
    frame[kHeaderCheckOffset] = static_cast<std::uint8_t>(headerSum + kCheckBias);
    putLittleEndian(frame, kFrameSumOffset, static_cast<std::uint16_t>(frameSum + kCheckBias),
                    sizeof(std::uint16_t));
}

void loadFrame(const UpgradeFrame& frame) {
    dmx::sendUniversePages(frame);
}

}  // namespace firmware
