#include "app/run_ostrum.h"

#include <QApplication>

#include "app/application.h"
#include "app/start_check.h"
#include "console/tick_scheduling.h"
#include "realtime/realtimekit_client.h"

namespace app {

int runOstrum(int argc, char** argv, const StartOptions& options, dmx::InterfaceWatch* watch,
              const CompanionWindow& besideTheMenu) {
    QApplication application(argc, argv);
    configureApplication();
    closeAtMenuIfAsked();
    // Where the system refuses SCHED_FIFO, the console's tick asks the
    // desktop's RealtimeKit on the system bus.
    console::setRealTimeBroker(realtime::realtimeKitBroker());
    // Gone before the application is.
    const std::unique_ptr<QWidget> companion = besideTheMenu ? besideTheMenu() : nullptr;
    app::Application ostrum;
    ostrum.setInterfaceWatch(watch);
    ostrum.setDevicePath(options.devicePath);
    ostrum.run();
    return ostrum.exitCode();
}

}  // namespace app
