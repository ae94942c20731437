#include "app/command_line.h"
#include "app/run_ostrum.h"
#include "app/starting_console.h"
#ifdef _WIN32
#include "hotplug/windows_interface_watch.h"
using SystemInterfaceWatch = hotplug::WindowsInterfaceWatch;
#else
#include "hotplug/udev_interface_watch.h"
using SystemInterfaceWatch = hotplug::UdevInterfaceWatch;
#endif

int main(int argc, char** argv) {
    app::useStartingConsole();
    app::StartOptions options;
    if (const std::optional<int> answered = app::answerCommandLine(argc, argv, &options)) {
        return *answered;
    }
    // Interfaces unplugged and plugged in again are followed through the
    // system's device events: udev's, or Windows' for the HID class.
    SystemInterfaceWatch watch;
    return app::runOstrum(argc, argv, options, &watch);
}
