#include "app/run_ostrum.h"

#include <QApplication>

#include "app/application.h"

namespace app {

int runOstrum(int argc, char** argv, const CompanionWindow& besideTheMenu) {
    QApplication application(argc, argv);
    configureApplication();
    // Gone before the application is.
    const std::unique_ptr<QWidget> companion = besideTheMenu ? besideTheMenu() : nullptr;
    app::Application ostrum;
    ostrum.run();
    return ostrum.exitCode();
}

}  // namespace app
