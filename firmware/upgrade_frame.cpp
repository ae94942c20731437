/*
 * Builds the frames of a firmware transfer and reads them back. A frame starts as zeros with its
 * mark and header, and its maker then fills in what its kind needs. The makers leave the checks
 * empty, so sealFrame has to run after the last change to a frame and before loadFrame. Reading
 * finds the kind first, takes the fields that kind has, and seals a copy to test the checks. Both
 * directions share the offsets below, so a layout change reaches both.
 */
#include "firmware/upgrade_frame.h"

#include <algorithm>

#include "dmx/byte_order.h"

namespace firmware {

namespace {

// The header takes bytes 0 to 11: mark at 0, file code at 1 to 3, block codes at 4 and 5, block
// offset at 6 to 9, chunk length at 10 and 11.
constexpr std::size_t kFileCodeOffset = 1;
constexpr std::size_t kBlockCodeAOffset = 4;
constexpr std::size_t kBlockCodeBOffset = 5;
constexpr std::size_t kBlockOffsetOffset = 6;
constexpr std::size_t kChunkLengthOffset = 10;
// Block end frame.
constexpr std::uint8_t kEndFrameMarker = 0xFF;
// The marker fills the whole block offset field. A block is at most 0xFFFFFF bytes long, so a data
// frame's offset has a zero top byte and cannot look like it.
constexpr std::size_t kEndFrameMarkerSize = 4;
// These fields fill the end of the data area: length at 516 to 518, end value at 519 to 522, code
// B again at 523, just before the checks.
constexpr std::size_t kBlockLengthOffset = 516;
constexpr std::size_t kBlockLengthSize = 3;
constexpr std::size_t kEndValueOffset = 519;
constexpr std::size_t kEndBlockCodeBOffset = 523;
// Checks.
constexpr std::size_t kHeaderCheckOffset = kChecksOffset;
constexpr std::size_t kGroupSumsOffset = kChecksOffset + 1;
constexpr std::size_t kGroupSize = 16;
constexpr std::size_t kGroupCount = kDataAreaSize / kGroupSize;
// The header check is at 524, the 512 / 16 = 32 group sums at 525 to 556, and the frame sum at 557
// and 558.
constexpr std::size_t kFrameSumOffset = kGroupSumsOffset + kGroupCount;
constexpr unsigned kCheckBias = 255;
static_assert(kFrameSumOffset + 2 == kFrameLength);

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

FrameReading::Kind kindOf(std::span<const std::uint8_t> slots) {
    // The checks are left out because a sealed idle frame has a nonzero frame sum. A chunk of
    // zeros still counts as data, since its length field is not 0.
    if (std::all_of(slots.begin() + kFileCodeOffset, slots.begin() + kChecksOffset,
                    [](std::uint8_t slot) { return slot == 0; })) {
        return FrameReading::Kind::Idle;
    }
    if (std::all_of(slots.begin() + kBlockOffsetOffset,
                    slots.begin() + kBlockOffsetOffset + kEndFrameMarkerSize,
                    [](std::uint8_t slot) { return slot == kEndFrameMarker; })) {
        return FrameReading::Kind::BlockEnd;
    }
    return FrameReading::Kind::Data;
}

}  // namespace

UpgradeFrame makeDataFrame(const FrameHeader& header, std::uint32_t blockOffset,
                           std::span<const std::uint8_t> chunk) {
    UpgradeFrame frame = frameWithHeader(header);
    // A longer chunk is cut here, which keeps the copy out of the checks and makes the stated
    // length the number of bytes copied.
    const std::size_t length = std::min(chunk.size(), kDataAreaSize);
    dmx::putLittleEndian(frame, kBlockOffsetOffset, blockOffset, sizeof(std::uint32_t));
    dmx::putLittleEndian(frame, kChunkLengthOffset, static_cast<std::uint32_t>(length),
                         sizeof(std::uint16_t));
    std::copy_n(chunk.begin(), length, frame.begin() + kDataAreaOffset);
    return frame;
}

UpgradeFrame makeBlockEndFrame(const FrameHeader& header, std::uint32_t blockLength,
                               const BlockEndValue& endValue) {
    UpgradeFrame frame = frameWithHeader(header);
    std::fill_n(frame.begin() + kBlockOffsetOffset, kEndFrameMarkerSize, kEndFrameMarker);
    dmx::putLittleEndian(frame, kBlockLengthOffset, blockLength, kBlockLengthSize);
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
        // Group 0 covers bytes 12 to 27, group 31 bytes 508 to 523. The frame keeps the low byte
        // of each sum, while the frame sum adds the full value.
        const unsigned groupSum = sumOf(frame, kDataAreaOffset + group * kGroupSize, kGroupSize);
        frame[kGroupSumsOffset + group] = static_cast<std::uint8_t>(groupSum);
        frameSum += groupSum;
    }
    // Sums are cut to the width of their field. For an idle frame the header sum is 1, and 1 + 255
    // = 256 leaves 0 here; the frame sum keeps 256, stored as 0x00, 0x01.
    frame[kHeaderCheckOffset] = static_cast<std::uint8_t>(headerSum + kCheckBias);
    dmx::putLittleEndian(frame, kFrameSumOffset, static_cast<std::uint16_t>(frameSum + kCheckBias),
                         sizeof(std::uint16_t));
}

bool loadFrame(ParlecInterface* interface, const UpgradeFrame& frame) {
    return dmx::sendUniversePages(interface, frame);
}

std::optional<FrameReading> readUpgradeFrame(std::span<const std::uint8_t> slots) {
    // The size is tested first, so slot 0 is not read from an empty span and the fixed offsets
    // below stay in range.
    if (slots.size() != kFrameLength || slots[0] != kFrameMark) {
        return std::nullopt;
    }
    FrameReading reading;
    reading.kind = kindOf(slots);
    std::copy_n(slots.begin() + kFileCodeOffset, kFileCodeSize, reading.header.fileCode.begin());
    reading.header.blockCodeA = slots[kBlockCodeAOffset];
    reading.header.blockCodeB = slots[kBlockCodeBOffset];
    if (reading.kind == FrameReading::Kind::Data) {
        reading.blockOffset =
            dmx::getLittleEndian(slots, kBlockOffsetOffset, sizeof(std::uint32_t));
        reading.chunkLength = static_cast<std::uint16_t>(
            dmx::getLittleEndian(slots, kChunkLengthOffset, sizeof(std::uint16_t)));
    } else if (reading.kind == FrameReading::Kind::BlockEnd) {
        reading.blockLength = dmx::getLittleEndian(slots, kBlockLengthOffset, kBlockLengthSize);
        std::copy_n(slots.begin() + kEndValueOffset, kBlockEndValueSize, reading.endValue.begin());
    }
    UpgradeFrame resealed{};
    std::copy(slots.begin(), slots.end(), resealed.begin());
    // Sealing reads bytes 0 to 523 alone, so the received checks in the copy are simply
    // overwritten. A mismatch does not discard the frame: the fields are returned with checksHold
    // false.
    sealFrame(resealed);
    reading.checksHold =
        std::equal(slots.begin() + kChecksOffset, slots.end(), resealed.begin() + kChecksOffset);
    return reading;
}

}  // namespace firmware
