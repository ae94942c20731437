/*
 * A modal menu that starts one tool at a time. Its buttons and the entries of its context menu
 * meet in OnCommand, which picks the handler, and each handler blocks in the tool's own exec until
 * that tool closes. The console and viewer handlers also switch the interface to the mode their
 * tool needs beforehand and to stand-by afterwards.
 */
#include "vantrel_dlg.h"

#include <QContextMenuEvent>
#include <QPushButton>

#include "about_dlg.h"
#include "address_remote_setup_dialog.h"
#include "dmx_recorder_dialog.h"
#include "dmx_transmit_dialog.h"
#include "firmware_upgrade.h"
#include "parlec.h"

namespace {

constexpr int kWidthDu = 178;
constexpr int kHeightDu = 61;
// Drops the low four bits of a system command before it is compared, so 0x0013 and 0x0010 count as
// the same command.
constexpr int kSysCommandMask = 0xFFF0;

// Transmit mode of the console: start code 0, second mode byte 0, 512 slots.
constexpr int kConsoleStartCode = 0x00;
constexpr int kConsoleSecondModeByte = 0;
constexpr int kUniverseSlots = 512;

// Receive select for the viewer: the info reply (selector 0xFFFF).
constexpr int kInfoSelectorLow = 0xFF;
constexpr int kInfoSelectorHigh = 0xFF;

}  // namespace

CVantrelDlg::CVantrelDlg(QWidget* parent)
    : TemplateDialog(QStringLiteral("Ostrum V1.0"), kWidthDu, kHeightDu, parent) {
    addCommandButton(ostrum::IDC_DMX_CONSOLE, QStringLiteral("DMX Console"), {7, 7, 164, 18});
    addCommandButton(ostrum::IDC_FIRMWARE_UPGRADE, QStringLiteral("Fixture Firmware Upgrade"),
                     {7, 34, 164, 18});
    // The menu has to exist before OnInitDialog runs, because that method appends to it.
    buildSystemMenu();
}

void CVantrelDlg::addCommandButton(int id, const QString& caption, const ostrum::DialogRect& rect) {
    auto* button = new QPushButton(caption, this);
    place(button, id, rect);
    // The id is captured by value, since the parameter is gone by the time the button is clicked.
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
}

void CVantrelDlg::buildSystemMenu() {
    m_systemMenu = new QMenu(this);
    m_systemMenu->setObjectName(QStringLiteral("systemMenu"));
    // Template 102 has no buttons for the viewer and the fixture setup, so the
    // window menu is where a technician finds them.
    m_systemMenu->addAction(QStringLiteral("DMX Viewer"), this,
                            [this] { OnCommand(ostrum::IDC_DMX_VIEWER); });
    m_systemMenu->addAction(QStringLiteral("Fixture Setup"), this,
                            [this] { OnCommand(ostrum::IDC_FIXTURE_SETUP); });
}

bool CVantrelDlg::OnInitDialog() {
    const QString aboutText = QString::fromLatin1(ostrum::IDS_ABOUTBOX);
    // Without a caption both the separator and the entry are left out, so the menu does not end in
    // a bare line.
    if (!aboutText.isEmpty()) {
        m_systemMenu->addSeparator();
        m_systemMenu->addAction(aboutText, this, [this] { OnSysCommand(ostrum::IDM_ABOUTBOX); });
    }
    setDialogIcon();
    return true;
}

void CVantrelDlg::contextMenuEvent(QContextMenuEvent* event) {
    // popup returns at once; the chosen entry's action runs later from the event loop.
    m_systemMenu->popup(event->globalPos());
}

void CVantrelDlg::OnCommand(int id) {
    switch (id) {
        case ostrum::IDC_DMX_CONSOLE:
            OnDmxConsole();
            break;
        case ostrum::IDC_DMX_VIEWER:
            OnDmxViewer();
            break;
        case ostrum::IDC_FIXTURE_SETUP:
            OnFixtureSetup();
            break;
        case ostrum::IDC_FIRMWARE_UPGRADE:
            OnFirmwareUpgrade();
            break;
        default:
            break;
    }
}

void CVantrelDlg::OnSysCommand(int id) {
    if ((id & kSysCommandMask) == ostrum::IDM_ABOUTBOX) {
        CAboutDlg about(this);
        about.exec();
    }
}

void CVantrelDlg::OnDmxConsole() {
    // The mode is set before the console is built, so the interface is already transmitting in it
    // when the console's first frame can come.
    ParlecSetMode(PARLEC_CMD_TRANSMIT_MODE, kConsoleStartCode, kConsoleSecondModeByte,
                  kUniverseSlots);
    // The console is a local that outlives its exec, which is what lets its timer id be read after
    // it has closed.
    CDmxTransmit console;
    console.exec();
    // The tick keeps running after the console has closed until it is killed
    // here, before stand-by, so no frame follows the stand-by command.
    if (console.timerId() != ostrum::kNoPeriodicTimer) {
        ostrum::killPeriodicTimer(console.timerId());
    }
    ParlecStandBy();
}

void CVantrelDlg::OnDmxViewer() {
    // The slot count is 0 here, unlike the console's 512.
    ParlecSetMode(PARLEC_CMD_RECEIVE_SELECT, kInfoSelectorLow, kInfoSelectorHigh, 0);
    CDmxRecorder viewer;
    viewer.exec();
    ParlecStandBy();
}

void CVantrelDlg::OnFixtureSetup() {
    // The mode is left as it is here, and no stand-by follows.
    CAddressRemoteSetup chooser;
    chooser.exec();
}

void CVantrelDlg::OnFirmwareUpgrade() {
    CFirmwareUpgrade upgrade;
    upgrade.exec();
}
