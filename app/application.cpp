#include "app/application.h"

#include <QApplication>
#include <cstdio>

#include "app/main_menu_dialog.h"
#include "app/orderly_termination.h"
#include "parlec/parlec.h"
#include "ui/message_box.h"
#include "ui/template_dialog.h"

namespace {

constexpr int kExitNoInterface = 1;

}  // namespace

namespace app {

void configureApplication() {
    QApplication::setApplicationName(QStringLiteral("Ostrum"));
    // Where the platform would keep the application's settings; none are kept.
    QApplication::setOrganizationName(QString::fromUtf8("应用程序向导生成的本地应用程序"));
    QApplication::setWindowIcon(ui::applicationIcon());
}

}  // namespace app

bool app::Application::run() {
    const app::OrderlyTermination termination;
    const dmx::OpenedInterface opened = dmx::openInterface();
    if (opened == dmx::OpenedInterface::Kp30) {
        ui::showMessage(nullptr, QString::fromLatin1(dmx::kFoundKp30Message));
    } else if (opened == dmx::OpenedInterface::None) {
        reportMissingInterface();
        exitCode_ = kExitNoInterface;
        return false;
    }

    if (!termination.requested()) {
        app::MainMenuDialog menu(consoleStorage_);
        menu.setConsoleTickStarter(startConsoleTick_);
        menu.exec();
    }
    ParlecClose();
    return false;
}

void app::Application::reportMissingInterface() {
    const std::vector<dmx::InterfaceNode> nodes = dmx::findInterfaceNodes(hidraw_);
    const std::string why = dmx::explainMissingInterface(nodes);
    std::fprintf(stderr, "ostrum: %s\nostrum: %s\n", dmx::kNotFoundMessage, why.c_str());

    QString message = QString::fromLatin1(dmx::kNotFoundMessage);
    if (dmx::someNodeInaccessible(nodes)) {
        message += QLatin1Char('\n') + QString::fromStdString(why);
    }
    ui::showMessage(nullptr, message);
}
