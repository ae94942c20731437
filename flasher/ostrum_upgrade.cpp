// ostrum-upgrade on the interface that is plugged in, through libparlec.so.
// With --virtual it hands over to ostrum-upgrade-virtual, which carries the
// virtual interface.
#include <memory>

#include "dmx/virtual_handover.h"
#include "flasher/flasher.h"
#include "flasher/flasher_main.h"
#ifdef _WIN32
#include "hotplug/windows_interface_watch.h"
#else
#include "hotplug/udev_interface_watch.h"
#endif

namespace {

constexpr char kVirtualProgram[] = "ostrum-upgrade-virtual";

}  // namespace

int main(int argc, char** argv) {
    if (dmx::asksForVirtual(argc, argv)) {
        dmx::handOverTo(kVirtualProgram, "ostrum-upgrade", argv);
        return flasher::kExitFailed;
    }
    return flasher::flasherMain(argc, argv, [](const flasher::Options&) {
#ifdef _WIN32
        return std::make_unique<hotplug::WindowsInterfaceWatch>();
#else
        return std::make_unique<hotplug::UdevInterfaceWatch>();
#endif
    });
}
