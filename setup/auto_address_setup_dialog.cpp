#include "setup/auto_address_setup_dialog.h"

#include <chrono>

#include "setup/setup_frames.h"
#include "ui/controls.h"
#include "ui/kill_focus_edit.h"
#include "ui/message_box.h"

namespace {

constexpr int kWidthDu = 316;
constexpr int kHeightDu = 52;
constexpr std::chrono::milliseconds kTickPeriod(50);

constexpr int IDC_SETUP = 1000;
constexpr int IDC_FIRST_ADDRESS = 1005;
constexpr int IDC_FIRST_ADDRESS_BAR = 1100;
constexpr int IDC_PROGRESS = 1272;
constexpr int IDC_WAIT = 1273;
constexpr int IDC_FIRST_ADDRESS_LABEL = 1274;

constexpr int kNoFramesSent = 0;
const QString kPairName = QStringLiteral("First Address");
const QString kAddressAfterMessage = QStringLiteral("1");

}  // namespace

CAutoAddressSetup::CAutoAddressSetup(QWidget* parent)
    : SetupDialog(QStringLiteral("DMX Address Auto Remote Setup V1.0"), kWidthDu, kHeightDu,
                  kTickPeriod, parent) {
    // Template order, which is also the tab order.
    m_setup = ui::addButton(*this, IDC_SETUP, QStringLiteral("Setup"), {256, 7, 50, 14});
    m_setup->setAutoDefault(false);
    m_address = ui::addKillFocusEdit(*this, IDC_FIRST_ADDRESS, {66, 8, 40, 12}, kPairName,
                                     ui::EditKind::Digits);
    m_addressBar = ui::addScrollBar(*this, IDC_FIRST_ADDRESS_BAR, Qt::Horizontal, {112, 9, 136, 10},
                                    kPairName);
    m_progress =
        ui::addProgressBar(*this, IDC_PROGRESS, {50, 31, 256, 10}, QStringLiteral("Progress"));
    m_wait = ui::addLabel(*this, IDC_WAIT, QStringLiteral("Wait ..."), {10, 32, 38, 8});
    m_firstAddressLabel = ui::addLabel(*this, IDC_FIRST_ADDRESS_LABEL,
                                       QStringLiteral("First Address :"), {10, 10, 54, 8});
    showRunControls(false);

    m_addressPair =
        new setup::EntryPairControls(m_address, m_addressBar, setup::kHighestAddress, this);
    m_addressPair->checkOnFocusLoss(QString::fromLatin1(setup::kAddressRangeMessage),
                                    kAddressAfterMessage);
    connect(m_setup, &QPushButton::clicked, this, &CAutoAddressSetup::OnSetup);
}

bool CAutoAddressSetup::OnInitDialog() {
    setDialogIcon();
    startTimer1();
    m_progress->setRange(kNoFramesSent, setup::AutoAddressRun::kFrameCount);
    m_progress->setValue(kNoFramesSent);
    m_address->setText(kAddressAfterMessage);
    m_addressPair->setRange();
    return true;
}

void CAutoAddressSetup::showRunControls(bool running) {
    m_firstAddressLabel->setVisible(!running);
    m_address->setVisible(!running);
    m_setup->setVisible(!running);
    m_addressBar->setVisible(!running);
    m_progress->setVisible(running);
    m_wait->setVisible(running);
}

void CAutoAddressSetup::OnSetup() {
    const setup::EntryReading reading = m_addressPair->check();
    if (reading.check != setup::EntryCheck::InRange) {
        return;
    }
    m_run.start(reading.number);
    showRunControls(true);
    m_progress->setValue(kNoFramesSent);
}

void CAutoAddressSetup::OnTimer() {
    switch (m_run.tick()) {
        case setup::AutoAddressRun::Tick::Idle:
            break;
        case setup::AutoAddressRun::Tick::Sending:
            m_progress->setValue(m_run.framesSent());
            break;
        case setup::AutoAddressRun::Tick::Finished:
            // The bar is full when the message says the setup is finished.
            m_progress->setValue(setup::AutoAddressRun::kFrameCount);
            // The interface keeps the frame until the user has read this.
            ui::showMessage(this, QStringLiteral("The Fixture DMX Address Setup Finish"));
            m_run.finish();
            showRunControls(false);
            m_progress->setValue(kNoFramesSent);
            break;
    }
}
