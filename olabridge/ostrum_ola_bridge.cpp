// ostrum-ola-bridge on the interface that is plugged in, through libparlec.so,
// following it through udev (or, where udev cannot be reached, by asking the
// device search a few times a second).
// With --virtual it hands over to ostrum-ola-bridge-virtual, which carries the
// virtual interface.
#include <memory>

#include "dmx/virtual_handover.h"
#include "hotplug/udev_interface_watch.h"
#include "olabridge/bridge_main.h"
#include "olabridge/polled_interface_watch.h"

namespace {

constexpr char kVirtualProgram[] = "ostrum-ola-bridge-virtual";

}  // namespace

int main(int argc, char** argv) {
    if (dmx::asksForVirtual(argc, argv)) {
        dmx::handOverTo(kVirtualProgram, "ostrum-ola-bridge", argv);
        return olabridge::kExitFailed;
    }
    std::unique_ptr<dmx::InterfaceWatch> watch = std::make_unique<hotplug::UdevInterfaceWatch>();
    if (watch->fileDescriptor() < 0) {
        watch = std::make_unique<olabridge::PolledInterfaceWatch>();
    }
    return olabridge::bridgeMain(argc, argv, *watch);
}
