#pragma once

#include <cstdio>

#include "sim/virtual_dmx_interface.h"

namespace sim {

// Writes every report the interface got and every frame it put on the line,
// one per line, for comparing two runs of a program outside the process:
//   report <microseconds> <status> <bytes in hex>
//   frame <microseconds> <start code> <slots in hex>
// with times from the first report on. Nothing when it got no report.
void writeRecording(std::FILE* out, const VirtualDmxInterface& device);

}  // namespace sim
