#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// One interface's handle in the library (parlec/parlec.h).
struct ParlecInterface;

namespace dmx {

// One DMX512 universe as the interface takes it: 512 channel values, sent as
// four pages of 142 bytes. Page 3 reaches 56 bytes beyond the last channel;
// they go out as 0.
inline constexpr std::size_t kChannelCount = 512;
inline constexpr std::size_t kPageSize = 142;
inline constexpr std::size_t kPageCount = 4;
inline constexpr std::size_t kUniverseBufferSize = kPageSize * kPageCount;
inline constexpr std::uint8_t kMaxChannelValue = 255;

// Frames of ordinary channel levels carry the null start code.
inline constexpr std::uint8_t kNullStartCode = 0x00;
inline constexpr std::uint16_t kUniverseFrameLength = kChannelCount;

using UniverseBuffer = std::array<std::uint8_t, kUniverseBufferSize>;

// Loads the buffer into the frame image of the interface on this handle, page
// 0 to page 3, without starting a frame. Returns whether the interface took
// all four pages; the dialogs look at no transmit call's result, the
// command-line flasher does.
bool sendUniversePages(ParlecInterface* interface, const UniverseBuffer& buffer);

// The transmit-mode command: frames of `length` slots with this start code go
// out from the frame image from now on. Returns whether the interface took it.
bool selectTransmitMode(ParlecInterface* interface, std::uint8_t startCode,
                        std::uint8_t secondModeByte, std::uint16_t length);

}  // namespace dmx
