#pragma once

#include <cstdint>

namespace dmx {

// The USB-to-DMX interfaces the program looks for at start-up: the KP-30 first,
// then the older product.
inline constexpr std::int32_t kInterfaceVendorId = 0x8888;
inline constexpr std::int32_t kKp30ProductId = 0x0102;
inline constexpr std::int32_t kClassicProductId = 0x0101;

}  // namespace dmx
