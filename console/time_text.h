#pragma once

#include <cstdint>
#include <string>

namespace console {

// A time in tenths of a second as the console shows it: minutes, a single
// quote, seconds, a point, tenths and a double quote ("1'15.5\"").
std::string timeText(std::uint32_t tenths);

}  // namespace console
