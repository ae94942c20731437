#include "app/run_ostrum.h"

#include <QApplication>
#include <optional>

#include "app/application.h"
#include "app/companion_window.h"
#include "app/display_check.h"
#include "app/realtime_priority.h"
#include "app/start_check.h"

namespace app {

int runOstrum(int argc, char** argv, const StartOptions& options, dmx::InterfaceWatch* watch,
              const CompanionWindow& besideTheMenu) {
    if (!displayNamed(argc, argv)) {
        return kExitNoDisplay;
    }
    std::optional<DisplayFailureGuard> displayGuard(std::in_place, argc > 0 ? argv[0] : nullptr);
    QApplication application(argc, argv);
    displayGuard.reset();
    configureApplication();
    closeAtMenuIfAsked();
    offerRealTimePriority();
    // Gone before the application is.
    const OpenedAfterMenu companion(besideTheMenu);
    app::Application ostrum;
    ostrum.setInterfaceWatch(watch);
    ostrum.setDevicePath(options.devicePath);
    ostrum.setChaseFile(options.chaseFile);
    ostrum.run();
    return ostrum.exitCode();
}

}  // namespace app
