#include "app/run_ostrum.h"

#include <QApplication>

#include "app/application.h"
#include "app/command_line.h"
#include "app/start_check.h"
#include "console/tick_scheduling.h"
#include "realtime/realtimekit_client.h"

namespace app {

int runOstrum(int argc, char** argv, const CompanionWindow& besideTheMenu) {
    if (const std::optional<int> answered = answerCommandLine(argc, argv)) {
        return *answered;
    }
    QApplication application(argc, argv);
    configureApplication();
    closeAtMenuIfAsked();
    // Where the system refuses SCHED_FIFO, the console's tick asks the
    // desktop's RealtimeKit on the system bus.
    console::setRealTimeBroker(realtime::realtimeKitBroker());
    // Gone before the application is.
    const std::unique_ptr<QWidget> companion = besideTheMenu ? besideTheMenu() : nullptr;
    app::Application ostrum;
    ostrum.run();
    return ostrum.exitCode();
}

}  // namespace app
