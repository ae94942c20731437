// Built into a libparlec.so of its own on the virtual interface, for the
// benchmarks that run the shipped ostrum without an interface plugged in: a
// KP-30 that keeps no records is plugged in as the library loads.
#include <memory>

#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"

namespace {

const bool plugged = [] {
    auto device = std::make_shared<sim::VirtualDmxInterface>(sim::kKp30ProductId);
    device->setRecordLimit(0);
    device->setFrameRecordLimit(0);
    sim::Bus::instance().plug(device);
    return true;
}();

}  // namespace
