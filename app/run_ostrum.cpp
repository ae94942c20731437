#include "app/run_ostrum.h"

#include <QApplication>

#include "app/command_line.h"
#include "app/vantrel_app.h"

namespace app {

int runOstrum(int argc, char** argv, const CompanionWindow& besideTheMenu) {
    if (const std::optional<int> answered = answerCommandLine(argc, argv)) {
        return *answered;
    }
    QApplication application(argc, argv);
    configureApplication();
    // Gone before the application is.
    const std::unique_ptr<QWidget> companion = besideTheMenu ? besideTheMenu() : nullptr;
    CVantrelApp theApp;
    theApp.InitInstance();
    return theApp.exitCode();
}

}  // namespace app
