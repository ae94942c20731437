#include "app/main_menu_dialog.h"

#include <QContextMenuEvent>
#include <QKeySequence>
#include <QShortcut>

#include "app/about_dialog.h"
#include "app/menu_ids.h"
#include "console/console_output.h"
#include "console/console_dialog.h"
#include "console/periodic_timer.h"
#include "firmware/firmware_upgrade_dialog.h"
#include "parlec/parlec.h"
#include "setup/setup_chooser_dialog.h"
#include "ui/controls.h"
#include "viewer/viewer_dialog.h"
#include "viewer/viewer_input.h"

namespace {

constexpr int kWidthDu = 178;
constexpr int kHeightDu = 61;
constexpr int kSysCommandMask = 0xFFF0;

}  // namespace

CVantrelDlg::CVantrelDlg(QWidget* parent)
    : TemplateDialog(QStringLiteral("Ostrum V1.0"), kWidthDu, kHeightDu, parent) {
    addCommandButton(app::IDC_DMX_CONSOLE, QStringLiteral("DMX Console"), {7, 7, 164, 18});
    addCommandButton(app::IDC_FIRMWARE_UPGRADE, QStringLiteral("Fixture Firmware Upgrade"),
                     {7, 34, 164, 18});
    buildSystemMenu();
    // The menu is the program's main window: it can be minimised like one.
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
}

void CVantrelDlg::addCommandButton(int id, const QString& caption, const ui::DialogRect& rect) {
    QPushButton* button = ui::addButton(*this, id, caption, rect);
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
}

void CVantrelDlg::buildSystemMenu() {
    m_systemMenu = new QMenu(this);
    m_systemMenu->setObjectName(QStringLiteral("systemMenu"));
    // Template 102 has no buttons for the viewer and the fixture setup, so the
    // window menu is where a technician finds them.
    m_systemMenu->addAction(QStringLiteral("DMX Viewer"), this,
                            [this] { OnCommand(app::IDC_DMX_VIEWER); });
    m_systemMenu->addAction(QStringLiteral("Fixture Setup"), this,
                            [this] { OnCommand(app::IDC_FIXTURE_SETUP); });
    // From the keyboard: the Menu key, and Shift+F10 for keyboards without one.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &CVantrelDlg::popupSystemMenuAtFocus);
    }
}

void CVantrelDlg::popupSystemMenuAtFocus() {
    const QWidget* anchor = focusWidget() != nullptr ? focusWidget() : this;
    m_systemMenu->popup(anchor->mapToGlobal(anchor->rect().center()));
}

bool CVantrelDlg::OnInitDialog() {
    const QString aboutText = QString::fromLatin1(app::IDS_ABOUTBOX);
    if (!aboutText.isEmpty()) {
        m_systemMenu->addSeparator();
        m_systemMenu->addAction(aboutText, this, [this] { OnSysCommand(app::IDM_ABOUTBOX); });
    }
    setDialogIcon();
    return true;
}

void CVantrelDlg::contextMenuEvent(QContextMenuEvent* event) {
    m_systemMenu->popup(event->globalPos());
}

void CVantrelDlg::OnCommand(int id) {
    switch (id) {
        case app::IDC_DMX_CONSOLE:
            OnDmxConsole();
            break;
        case app::IDC_DMX_VIEWER:
            OnDmxViewer();
            break;
        case app::IDC_FIXTURE_SETUP:
            OnFixtureSetup();
            break;
        case app::IDC_FIRMWARE_UPGRADE:
            OnFirmwareUpgrade();
            break;
        default:
            break;
    }
}

void CVantrelDlg::OnSysCommand(int id) {
    if ((id & kSysCommandMask) == app::IDM_ABOUTBOX) {
        CAboutDlg about(this);
        about.exec();
    }
}

// Each tool runs modally, owned by the menu while it runs.

void CVantrelDlg::OnDmxConsole() {
    console::selectConsoleOutput();
    CDmxTransmit dmxConsole(this);
    dmxConsole.exec();
    // The tick keeps running after the console has closed until it is killed
    // here, before stand-by, so no frame follows the stand-by command.
    if (dmxConsole.timerId() != console::kNoPeriodicTimer) {
        console::killPeriodicTimer(dmxConsole.timerId());
    }
    ParlecStandBy();
}

void CVantrelDlg::OnDmxViewer() {
    viewer::selectViewerInput();
    CDmxRecorder dmxViewer(this);
    dmxViewer.exec();
    ParlecStandBy();
}

void CVantrelDlg::OnFixtureSetup() {
    CAddressRemoteSetup chooser(this);
    chooser.exec();
}

void CVantrelDlg::OnFirmwareUpgrade() {
    CFirmwareUpgrade upgrade(this);
    upgrade.exec();
}
