#pragma once

#include <cstdint>
#include <string>

namespace console {

// A time in tenths of a second as the console shows it: minutes, a single
// quote, seconds, a point, tenths and a double quote ("1'15.5\"").
std::string timeText(std::uint32_t tenths);

// What the Speed label shows for a chase speed: the time a step really lasts,
// to the nearest tenth of a second.
std::string stepTimeText(std::uint16_t chaseSpeed);

}  // namespace console
