/*
 * Names the application and runs its whole session inside InitInstance. An interface is opened
 * first, then the menu runs modally on top of it, and the interface is closed only after the menu
 * has ended, so the tools started from the menu find it open.
 */
#include "vantrel_app.h"

#include <QApplication>
#include <QMessageBox>

#include "device_identity.h"
#include "dialog_template.h"
#include "parlec.h"
#include "vantrel_dlg.h"

namespace {

constexpr char kFoundKp30[] = "find device \"KP-30\"";
constexpr char kNotFound[] = "Cound not find USB to DMX device";
constexpr int kExitNoInterface = 1;

}  // namespace

namespace ostrum {

void configureApplication() {
    QApplication::setApplicationName(QStringLiteral("Ostrum"));
    // Where the platform would keep the application's settings; none are kept.
    QApplication::setOrganizationName(QString::fromUtf8("应用程序向导生成的本地应用程序"));
    QApplication::setWindowIcon(applicationIcon());
}

void showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok);
    box.exec();
}

}  // namespace ostrum

bool CVantrelApp::InitInstance() {
    // The classic product id is tried only when the KP-30 does not open. A classic interface leads
    // straight to the menu without a message.
    if (ParlecOpen(parlec::kInterfaceVendorId, parlec::kKp30ProductId) == PARLEC_OPEN_OK) {
        ostrum::showMessage(QString::fromLatin1(kFoundKp30));
    } else if (ParlecOpen(parlec::kInterfaceVendorId, parlec::kClassicProductId) !=
               PARLEC_OPEN_OK) {
        ostrum::showMessage(QString::fromLatin1(kNotFound));
        m_exitCode = kExitNoInterface;
        return false;
    }

    CVantrelDlg menu;
    menu.exec();
    ParlecClose();
    return false;
}
