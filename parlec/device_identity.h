#pragma once

#include <cstdint>

#include "parlec/parlec.h"

namespace parlec {

// What the interface's firmware reports as its USB strings. The device search
// compares them, after the 8-bit conversion, byte for byte and case-sensitively.
inline constexpr char kExpectedManufacturer[] = PARLEC_EXPECTED_MANUFACTURER;
inline constexpr char kExpectedProduct[] = PARLEC_EXPECTED_PRODUCT;

// The ids an interface opened by its path may carry: the maker's vendor id and
// either of its two products.
inline constexpr std::uint16_t kInterfaceVendorId = 0x8888;
inline constexpr std::uint16_t kKp30ProductId = 0x0102;
inline constexpr std::uint16_t kClassicProductId = 0x0101;

}  // namespace parlec
