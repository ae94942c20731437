#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "dmx/universe.h"
#include "firmware/firmware_image.h"

namespace firmware {

// An upgrade frame: 559 slots laid out in a universe buffer, so that it goes to
// the interface as four pages. The buffer's last nine bytes lie beyond the
// frame and stay 0.
inline constexpr std::size_t kFrameLength = 559;
using UpgradeFrame = dmx::UniverseBuffer;
static_assert(kFrameLength <= dmx::kUniverseBufferSize);

// Byte 0 of every frame.
inline constexpr std::uint8_t kFrameMark = 0x01;
// Bytes 12 to 523 carry a chunk's data; bytes 524 to 558 the checks.
inline constexpr std::size_t kDataAreaOffset = 12;
inline constexpr std::size_t kDataAreaSize = kMaxChunkSize;
inline constexpr std::size_t kChecksOffset = kDataAreaOffset + kDataAreaSize;

// What identifies a block's frames to the fixtures: the file code, and the
// two codes of the block.
struct FrameHeader {
    FileCode fileCode{};
    std::uint8_t blockCodeA = 0;
    std::uint8_t blockCodeB = 0;
};

// A chunk of a block's data, at `blockOffset` within the block. `chunk` holds
// at most kDataAreaSize bytes.
UpgradeFrame makeDataFrame(const FrameHeader& header, std::uint32_t blockOffset,
                           std::span<const std::uint8_t> chunk);

// Closes a block: its length and end value, after its data frames.
UpgradeFrame makeBlockEndFrame(const FrameHeader& header, std::uint32_t blockLength,
                               const BlockEndValue& endValue);

// What the line carries while no transfer runs.
UpgradeFrame makeIdleFrame();

// Fills the checks over bytes 0 to 523: the header check, 32 group sums of 16
// data-area bytes each, and the 16-bit frame sum.
void sealFrame(UpgradeFrame& frame);

// Loads the frame into the interface (its handle), page 0 to page 3, without starting it.
// Returns whether the interface took the whole frame.
bool loadFrame(ParlecInterface* interface, const UpgradeFrame& frame);

// An upgrade frame as a fixture reads it off the line.
struct FrameReading {
    // The idle frame has no header, offset or data: byte 0 alone is set.
    enum class Kind { Idle, Data, BlockEnd };
    Kind kind = Kind::Idle;
    FrameHeader header;
    std::uint32_t blockOffset = 0;  // data frame
    std::uint16_t chunkLength = 0;  // data frame
    std::uint32_t blockLength = 0;  // block end frame
    BlockEndValue endValue{};       // block end frame
    bool checksHold = false;        // all 34 checks agree with bytes 0 to 523
};

// Reads the slots of one frame off the line; nullopt when they are not an
// upgrade frame's kFrameLength slots starting with the frame mark.
std::optional<FrameReading> readUpgradeFrame(std::span<const std::uint8_t> slots);

}  // namespace firmware
