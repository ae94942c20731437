#pragma once

namespace parlec {

// What the interface's firmware reports as its USB strings. The device search
// compares them, after the 8-bit conversion, byte for byte and case-sensitively.
inline constexpr char kExpectedManufacturer[] = "Vantrel";
inline constexpr char kExpectedProduct[] = "USB-DMX512 Interface";

}  // namespace parlec
