#include "app/command_line.h"
#include "app/run_ostrum.h"
#include "app/starting_console.h"
#include "hotplug/udev_interface_watch.h"

int main(int argc, char** argv) {
    app::useStartingConsole();
    app::StartOptions options;
    if (const std::optional<int> answered = app::answerCommandLine(argc, argv, &options)) {
        return *answered;
    }
    // Interfaces unplugged and plugged in again are followed through udev.
    hotplug::UdevInterfaceWatch watch;
    return app::runOstrum(argc, argv, options, &watch);
}
