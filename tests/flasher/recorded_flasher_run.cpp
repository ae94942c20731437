// ostrum-upgrade's whole command on one virtual KP-30, as ostrum-upgrade-virtual
// runs it, writing what reached the interface and the line to the file
// OSTRUM_FAKE_HID_RECORD names (sim/recording.h): the recording the Windows
// build's run of ostrum-upgrade.exe on its fake interface is compared with.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "flasher/flasher_main.h"
#include "sim/recording.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"
#include "sim/virtual_interface_watch.h"

int main(int argc, char** argv) {
    auto device = std::make_shared<sim::VirtualDmxInterface>(sim::kKp30ProductId);
    sim::Bus::instance().plug(device);
    const int status = flasher::flasherMain(argc, argv, [](const flasher::Options&) {
        return std::make_unique<sim::VirtualInterfaceWatch>();
    });
    if (const char* file = std::getenv("OSTRUM_FAKE_HID_RECORD")) {
        if (std::FILE* out = std::fopen(file, "wb")) {
            sim::writeRecording(out, *device);
            std::fclose(out);
        }
    }
    return status;
}
