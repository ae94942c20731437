#include "run_ostrum.h"

#include <QApplication>

#include "vantrel_app.h"

namespace ostrum {

int runOstrum(int argc, char** argv) {
    QApplication application(argc, argv);
    configureApplication();
    CVantrelApp app;
    app.InitInstance();
    return app.exitCode();
}

}  // namespace ostrum
