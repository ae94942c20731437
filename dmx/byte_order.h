#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Numbers of 16, 24 or 32 bits as bytes. The files and the interface's replies
// keep them low byte first; the setup frames carry addresses high byte first,
// as the fixtures read them.
namespace dmx {

inline constexpr unsigned kBitsPerByte = 8;
inline constexpr std::size_t kWordBytes = 2;
inline constexpr std::size_t kTripleBytes = 3;
inline constexpr std::size_t kLongBytes = 4;

// `size` bytes (1 to 4) from `offset` on, low byte first.
constexpr std::uint32_t getLittleEndian(std::span<const std::uint8_t> bytes, std::size_t offset,
                                        std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value |= static_cast<std::uint32_t>(bytes[offset + i]) << (kBitsPerByte * i);
    }
    return value;
}

constexpr void putLittleEndian(std::span<std::uint8_t> bytes, std::size_t offset,
                               std::uint32_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (kBitsPerByte * i));
    }
}

constexpr std::uint16_t getLittleEndian16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(getLittleEndian(bytes, offset, kWordBytes));
}
constexpr std::uint32_t getLittleEndian32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return getLittleEndian(bytes, offset, kLongBytes);
}
constexpr void putLittleEndian16(std::span<std::uint8_t> bytes, std::size_t offset,
                                 std::uint16_t value) {
    putLittleEndian(bytes, offset, value, kWordBytes);
}

// Two bytes from `offset` on, high byte first.
constexpr std::uint16_t getBigEndian16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint16_t>((bytes[offset] << kBitsPerByte) | bytes[offset + 1]);
}
constexpr void putBigEndian16(std::span<std::uint8_t> bytes, std::size_t offset,
                              std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value >> kBitsPerByte);
    bytes[offset + 1] = static_cast<std::uint8_t>(value);
}

}  // namespace dmx
