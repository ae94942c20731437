// ostrum-upgrade on the virtual interface: the same transfer, with nothing
// plugged in, for trying a firmware file and a script. --virtual=N plugs in
// N virtual interfaces, on USB ports 1-1 to 1-N, for --list, --device and
// --all.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "flasher/flasher.h"
#include "flasher/flasher_main.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"
#include "sim/virtual_interface_watch.h"

namespace {

// Nobody reads the records here; the count of frames is enough.
constexpr std::size_t kKeptRecords = 0;

std::vector<std::shared_ptr<sim::VirtualDmxInterface>> plugged;

void plugInterfaces(int count) {
    for (int i = 0; i < count; ++i) {
        sim::DeviceIdentity identity =
            sim::VirtualDmxInterface::interfaceIdentity(sim::kKp30ProductId);
        identity.port = "1-" + std::to_string(i + 1);
        auto device = std::make_shared<sim::VirtualDmxInterface>(identity);
        device->setRecordLimit(kKeptRecords);
        sim::Bus::instance().plug(device);
        plugged.push_back(device);
    }
}

// A line per interface that put frames on the line; with one interface the
// line a script of the single-line program reads.
void sayFramesPutOnLine() {
    for (const auto& device : plugged) {
        if (device->framesPutOnLine() == 0) {
            continue;
        }
        const std::string which =
            plugged.size() == 1 ? std::string() : ' ' + sim::Bus::instance().pathOf(device);
        std::fprintf(stderr, "ostrum-upgrade: virtual interface%s: %llu frames put on the line\n",
                     which.c_str(), static_cast<unsigned long long>(device->framesPutOnLine()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int status = flasher::flasherMain(argc, argv, [](const flasher::Options& options) {
        plugInterfaces(std::max(options.virtualInterfaces, 1));
        return std::make_unique<sim::VirtualInterfaceWatch>();
    });
    sayFramesPutOnLine();
    return status;
}
