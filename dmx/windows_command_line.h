#pragma once

// Windows builds only: a process gets its arguments as one command line, which
// the C runtime splits again by its own rules of quotes and backslashes.
#include <string>
#include <vector>

namespace dmx {

// The command line that the C runtime splits back into exactly `arguments`.
std::wstring windowsCommandLine(const std::vector<std::wstring>& arguments);

}  // namespace dmx
