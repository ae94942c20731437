#include "app/run_ostrum.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/application.h"
#include "app/companion_window.h"
#include "app/display_check.h"
#include "app/realtime_priority.h"
#include "app/start_check.h"

namespace app {

namespace {

// Qt 6.4's Wayland client can hang as the application is destroyed: the
// display waits for its event thread, and the event thread waits in
// wl_display_read_events for another reader that never comes, so the program
// never ends. By now everything its end must do is done (the interface is
// closed in stand-by, nothing is left unsaved), so on Wayland it ends here
// instead of tearing Qt down.
void endBeforeWaylandTeardown(int exitCode) {
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
}

}  // namespace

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
    endBeforeWaylandTeardown(ostrum.exitCode());
    return ostrum.exitCode();
}

}  // namespace app
