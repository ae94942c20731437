#pragma once

#include <string>
#include <vector>

#include "sim/virtual_dmx_interface.h"

namespace setup_testing {

// The reports the interface received, one readable line each:
//   "page 2: zeros", "mode FE 00 512", "set 14=255", "start", "start with 14=255",
//   "stand-by". A command with a wrong checksum or an unknown layout shows as hex.
std::string describe(const sim::Bytes& report);
std::vector<std::string> calls(const sim::VirtualDmxInterface& device);
// The same without "start": for a run whose real timer may have ticked before
// the test stopped it.
std::vector<std::string> callsBesidesStarts(const sim::VirtualDmxInterface& device);

// What creating the manual or the standard setup sends.
std::vector<std::string> blankOpenSequence();

// The frames on the DMX line, one per start, as "FD 00 00 FF ..." up to `slots`
// slots (start code first), for short comparisons.
std::vector<std::string> frameHeads(const sim::VirtualDmxInterface& device, std::size_t slots);

}  // namespace setup_testing
