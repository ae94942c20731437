#pragma once

#include <cstddef>
#include <string>

namespace parlec {

// HID strings are read into a buffer of 512 bytes: 256 16-bit code units.
inline constexpr std::size_t kStringBufferUnits = 256;

// Takes code units up to the first 0 unit: each unit below 256 becomes the byte
// of the same value, any other one a '?'. The units are hidapi's wchar_t, which
// on Linux holds a whole character, so a character beyond U+FFFF gives one '?'.
std::string toEightBitText(const wchar_t* units, std::size_t maxUnits);

}  // namespace parlec
