/*
 * Opens a virtual interface on a freshly reset bus with both record limits at 0, and on
 * destruction closes it before resetting the bus again.
 */
#include "bench/virtual_session.h"

#include "sim/virtual_bus.h"

namespace bench_support {

VirtualInterfaceSession::VirtualInterfaceSession()
    : device_(std::make_shared<sim::VirtualDmxInterface>(sim::kKp30ProductId)) {
    sim::Bus::instance().reset();
    device_->setRecordLimit(0);
    device_->setFrameRecordLimit(0);
    interface_.open(sim::Bus::instance().plug(device_));
}

VirtualInterfaceSession::~VirtualInterfaceSession() {
    interface_.close();
    sim::Bus::instance().reset();
}

}  // namespace bench_support
