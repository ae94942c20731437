#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/virtual_dmx_interface.h"

namespace dmxline {

// The virtual interface as the DMX line window shows it, at one moment.
struct LineState {
    sim::VirtualDmxInterface::Mode mode = sim::VirtualDmxInterface::Mode::StandBy;
    std::uint8_t startCode = 0;
    std::uint16_t frameLength = 0;
    double framesPerSecond = 0;
    std::uint64_t framesPutOnLine = 0;
    std::optional<sim::FrameRecord> lastFrame;
    std::vector<std::string> lastFrameDescription;
    sim::DmxInput input;  // what the viewer's replies now carry
};

// Samples the virtual interface. It asks the interface alone, briefly, and
// never the tools: the console's tick is never held up by it.
class LineMonitor {
public:
    explicit LineMonitor(std::shared_ptr<sim::VirtualDmxInterface> device);

    // The frame rate is counted over the time since the previous sample.
    LineState sample(sim::Clock::time_point now);

    sim::VirtualDmxInterface& device() { return *device_; }

private:
    std::shared_ptr<sim::VirtualDmxInterface> device_;
    std::optional<sim::Clock::time_point> previousSample_;
    std::uint64_t framesAtPreviousSample_ = 0;
};

// "Stand-by", "Transmitting: start code 0xF9, 559 slots", "Receiving".
std::string describeMode(const LineState& state);

// "12 / 0x00 / 512 / 25": mark code, start code, length, interval.
std::string describeInput(const sim::DmxInput& input);

}  // namespace dmxline
