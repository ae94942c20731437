#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dmxline {

// A frame on the DMX line told in words, as a fixture would read it: channel
// levels, a setup frame with its fixture slots and addresses, or an upgrade
// frame with its header fields and whether its checks hold.
std::vector<std::string> describeFrame(std::uint8_t startCode, std::span<const std::uint8_t> slots);

// "0x0A".
std::string hexByte(std::uint8_t value);

}  // namespace dmxline
