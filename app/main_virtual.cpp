// ostrum on the virtual USB-to-DMX interface, for trying the tool with nothing
// plugged in.
#include <cstdio>
#include <memory>

#include "app/run_ostrum.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"

namespace {

// Bounds the interface's records, which nobody reads here, to a few minutes of
// console output.
constexpr std::size_t kKeptRecords = 10000;

constexpr std::uint8_t kDemoMarkCode = 12;
constexpr std::uint16_t kDemoInterval = 23;
constexpr std::size_t kUniverseSlots = 512;

// A received universe for the viewer to show: a ramp over the channels.
sim::DmxInput demoInput() {
    sim::DmxInput input;
    input.markCode = kDemoMarkCode;
    input.startCode = 0;
    input.interval = kDemoInterval;
    input.dmxSlots.resize(kUniverseSlots);
    for (std::size_t i = 0; i < input.dmxSlots.size(); ++i) {
        input.dmxSlots[i] = static_cast<std::uint8_t>(i);
    }
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    auto device = std::make_shared<sim::VirtualDmxInterface>(sim::kKp30ProductId);
    device->setRecordLimit(kKeptRecords);
    device->setFrameRecordLimit(kKeptRecords);
    device->setDmxInput(demoInput());
    sim::Bus::instance().plug(device);
    std::fprintf(stderr, "ostrum-virtual: running on the virtual USB-to-DMX interface\n");
    return app::runOstrum(argc, argv);
}
