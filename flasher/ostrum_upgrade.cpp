// ostrum-upgrade on the interface that is plugged in, through libparlec.so.
// With --virtual it hands over to ostrum-upgrade-virtual, which carries the
// virtual interface.
#include <memory>

#include "dmx/virtual_handover.h"
#include "flasher/flasher.h"
#include "flasher/flasher_main.h"
#include "hotplug/udev_interface_watch.h"

namespace {

constexpr char kVirtualProgram[] = "ostrum-upgrade-virtual";

}  // namespace

int main(int argc, char** argv) {
    if (dmx::asksForVirtual(argc, argv)) {
        dmx::handOverTo(kVirtualProgram, "ostrum-upgrade", argv);
        return flasher::kExitFailed;
    }
    return flasher::flasherMain(argc, argv, [](const flasher::Options&) {
        return std::make_unique<hotplug::UdevInterfaceWatch>();
    });
}
