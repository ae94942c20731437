// ostrum-upgrade on the virtual interface: the same transfer, with nothing
// plugged in, for trying a firmware file and a script.
#include <cstdio>
#include <memory>

#include "flasher/flasher_main.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"

namespace {
// Nobody reads the records here; the count of frames is enough.
constexpr std::size_t kKeptRecords = 0;
}  // namespace

int main(int argc, char** argv) {
    auto device = std::make_shared<sim::VirtualDmxInterface>(sim::kKp30ProductId);
    device->setRecordLimit(kKeptRecords);
    sim::Bus::instance().plug(device);
    const int status = flasher::flasherMain(argc, argv);
    if (device->framesPutOnLine() == 0) {
        return status;
    }
    std::fprintf(stderr, "ostrum-upgrade: virtual interface: %llu frames put on the line\n",
                 static_cast<unsigned long long>(device->framesPutOnLine()));
    return status;
}
