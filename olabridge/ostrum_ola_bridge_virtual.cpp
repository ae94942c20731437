// ostrum-ola-bridge on the virtual interface: the same bridge with nothing
// plugged in. The interface's DMX input receives the test pattern.
#include <cstdio>
#include <memory>

#include "olabridge/bridge_main.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"
#include "sim/virtual_interface_watch.h"

namespace {
constexpr char kVirtualProgram[] = "ostrum-ola-bridge-virtual";
// Nobody reads the records here; the count of frames is enough.
constexpr std::size_t kKeptRecords = 0;
}  // namespace

int main(int argc, char** argv) {
    auto device = std::make_shared<sim::VirtualDmxInterface>(sim::kKp30ProductId);
    device->setRecordLimit(kKeptRecords);
    device->setFrameRecordLimit(kKeptRecords);
    device->setInputSource(sim::VirtualDmxInterface::InputSource::TestPattern);
    sim::Bus::instance().plug(device);
    sim::VirtualInterfaceWatch watch;
    const int status = olabridge::bridgeMain(argc, argv, watch, kVirtualProgram);
    if (device->framesPutOnLine() > 0) {
        std::fprintf(stderr, "%s: virtual interface: %llu frames put on the line\n",
                     kVirtualProgram, static_cast<unsigned long long>(device->framesPutOnLine()));
    }
    return status;
}
