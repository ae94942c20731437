#pragma once

#include <string>

namespace sim {

// A device's string as the system keeps it: UTF-8, ending at its first 0.
// Surrogates are written as they are, which no UTF-8 reader takes.
std::string systemText(const std::wstring& text);

}  // namespace sim
