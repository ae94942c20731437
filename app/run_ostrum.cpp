#include "app/run_ostrum.h"

#include <QApplication>

#include "app/vantrel_app.h"

namespace app {

int runOstrum(int argc, char** argv) {
    QApplication application(argc, argv);
    configureApplication();
    CVantrelApp theApp;
    theApp.InitInstance();
    return theApp.exitCode();
}

}  // namespace app
