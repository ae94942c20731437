#include "setup/manual_address_setup_dialog.h"

#include <chrono>

#include "setup/setup_frames.h"
#include "ui/controls.h"
#include "ui/kill_focus_edit.h"
#include "ui/quiet_update.h"

namespace {

constexpr int kWidthDu = 316;
constexpr int kHeightDu = 95;
constexpr std::chrono::milliseconds kTickPeriod(25);

constexpr int IDC_SETUP = 1000;
constexpr int IDC_ADDRESS = 1005;
constexpr int IDC_ADDRESS_LABEL = 1006;
constexpr int IDC_FIXTURE = 1008;
constexpr int IDC_FIXTURE_LABEL = 1009;
constexpr int IDC_WAIT = 1012;
constexpr int IDC_ADDRESS_BAR = 1100;
constexpr int IDC_FIXTURE_BAR = 1271;
constexpr int IDC_PROGRESS = 1272;

constexpr int kNoTicksDone = 0;
const QString kAddressName = QStringLiteral("DMX Address");
const QString kFixtureName = QStringLiteral("Select Fixture");
const QString kFirstFixture = QStringLiteral("1");

int slotOf(int fixtureNumber) {
    return fixtureNumber - 1;
}

}  // namespace

CManualAddressSetup::CManualAddressSetup(QWidget* parent)
    : SetupDialog(QStringLiteral("DMX Address Manual Remote Setup V1.0"), kWidthDu, kHeightDu,
                  kTickPeriod, parent) {
    // Template order, which is also the tab order.
    m_wait = ui::addLabel(*this, IDC_WAIT, QStringLiteral("Wait ..."), {10, 14, 38, 8});
    m_progress =
        ui::addProgressBar(*this, IDC_PROGRESS, {50, 13, 256, 10}, QStringLiteral("Progress"));
    m_addressBar =
        ui::addScrollBar(*this, IDC_ADDRESS_BAR, Qt::Horizontal, {116, 52, 132, 10}, kAddressName);
    m_fixtureBar =
        ui::addScrollBar(*this, IDC_FIXTURE_BAR, Qt::Horizontal, {116, 32, 132, 10}, kFixtureName);
    m_fixtureLabel =
        ui::addLabel(*this, IDC_FIXTURE_LABEL, QStringLiteral("Select Fixture:"), {10, 33, 56, 8});
    m_addressLabel =
        ui::addLabel(*this, IDC_ADDRESS_LABEL, QStringLiteral("DMX Address:"), {10, 53, 56, 8});
    m_address = ui::addKillFocusEdit(*this, IDC_ADDRESS, {68, 51, 40, 12}, kAddressName,
                                     ui::EditKind::Digits);
    m_fixture = ui::addKillFocusEdit(*this, IDC_FIXTURE, {68, 31, 40, 12}, kFixtureName,
                                     ui::EditKind::Digits);
    m_setup = ui::addButton(*this, IDC_SETUP, QStringLiteral("Setup"), {256, 72, 50, 14});
    m_setup->setAutoDefault(false);
    for (QWidget* control : slotPhaseControls()) {
        control->hide();
    }

    m_addressPair =
        new setup::EntryPairControls(m_address, m_addressBar, setup::kHighestAddress, this);
    m_addressPair->checkOnFocusLoss(QString::fromLatin1(setup::kAddressRangeMessage), {});
    m_fixturePair = new setup::EntryPairControls(m_fixture, m_fixtureBar, setup::kSlotCount, this);
    m_fixturePair->checkOnFocusLoss(QString::fromLatin1(setup::kFixtureRangeMessage), {});
    connect(m_fixturePair, &setup::EntryPairControls::accepted, this,
            &CManualAddressSetup::OnFixtureNumberEntered);
    connect(m_fixturePair, &setup::EntryPairControls::moved, this,
            &CManualAddressSetup::chooseSlot);
    connect(m_setup, &QPushButton::clicked, this, &CManualAddressSetup::OnSetup);
}

bool CManualAddressSetup::OnInitDialog() {
    setDialogIcon();
    startTimer1();
    m_progress->setRange(kNoTicksDone, setup::ManualAddressRun::kWaitingTicks);
    m_progress->setValue(kNoTicksDone);
    m_addressPair->setRange();
    m_fixturePair->setRange();
    return true;
}

void CManualAddressSetup::OnTimer() {
    const setup::ManualAddressRun::TickOutcome outcome = m_run.tick();
    if (outcome.progress) {
        m_progress->setValue(*outcome.progress);
    }
    if (outcome.slotPhaseBegan) {
        showSlotControls();
    }
}

QList<QWidget*> CManualAddressSetup::slotPhaseControls() const {
    return {m_addressBar, m_fixtureBar, m_fixtureLabel, m_addressLabel,
            m_address,    m_fixture,    m_setup};
}

void CManualAddressSetup::showSlotControls() {
    m_progress->hide();
    m_wait->hide();
    for (QWidget* control : slotPhaseControls()) {
        control->show();
    }
    ui::setTextQuietly(m_fixture, kFirstFixture);
}

// The select channel follows at the next tick; the address edit shows what
// this run last gave the fixture.
void CManualAddressSetup::chooseSlot(int slot) {
    m_run.select(slot);
    const int address = m_run.recordedAddress(slot);
    ui::setTextQuietly(m_address,
                       address == setup::kNoAddress ? QString() : QString::number(address));
}

// Leaving the fixture edit with the fixture already chosen, on the way from
// the address edit to Setup, keeps the address the user has just typed.
void CManualAddressSetup::OnFixtureNumberEntered(int fixtureNumber) {
    if (slotOf(fixtureNumber) != m_run.selectedSlot()) {
        chooseSlot(slotOf(fixtureNumber));
    }
}

void CManualAddressSetup::OnSetup() {
    const setup::EntryReading reading = m_addressPair->check();
    if (reading.check == setup::EntryCheck::InRange) {
        m_run.setAddress(reading.number);
    }
}
