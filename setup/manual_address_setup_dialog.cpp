#include "setup/manual_address_setup_dialog.h"

#include <chrono>

#include "setup/setup_frames.h"
#include "setup/setup_ids.h"
#include "ui/control_table.h"
#include "ui/focus_loss_edit.h"
#include "ui/quiet_update.h"

namespace {

constexpr int kDialogWidth = 316;
constexpr int kDialogHeight = 95;
constexpr std::chrono::milliseconds kTickPeriod(25);

// Serves as the lower end of the progress range and as the value the bar returns to when the wait
// starts again.
constexpr int kNoTicksDone = 0;
using ui::ControlKind;
namespace ids = setup::manual_ids;

// Shared by the edit and the scroll bar of a pair, so both carry the same name.
constexpr char kAddressName[] = "DMX Address";
constexpr char kFixtureName[] = "Select Fixture";

// In creation order, which is also the tab order.
constexpr ui::ControlRow kControls[] = {
    {ControlKind::Label, ids::kWait, "Wait ...", {10, 14, 38, 8}},
    {ControlKind::ProgressBar, ids::kProgress, "", {50, 13, 256, 10}, "Progress"},
    {ControlKind::HorizontalScrollBar, ids::kAddressBar, "", {116, 52, 132, 10}, kAddressName},
    {ControlKind::HorizontalScrollBar, ids::kFixtureBar, "", {116, 32, 132, 10}, kFixtureName},
    {ControlKind::Label, ids::kFixtureLabel, "Select Fixture:", {10, 33, 56, 8}},
    {ControlKind::Label, ids::kAddressLabel, "DMX Address:", {10, 53, 56, 8}},
    {ControlKind::CheckedDigitsEdit, ids::kAddress, "", {68, 51, 40, 12}, kAddressName},
    {ControlKind::CheckedDigitsEdit, ids::kFixture, "", {68, 31, 40, 12}, kFixtureName},
    {ControlKind::Button, ids::kSetup, "Setup", {256, 72, 50, 14}},
};
// Matches slot 0, which the run selects when its slot phase begins.
const QString kFirstFixture = QStringLiteral("1");

// Fixtures count from 1 on screen and slots from 0 in the run: fixture 1 is slot 0. The number
// must already be in range, as nothing is checked here.
int slotOf(int fixtureNumber) {
    return fixtureNumber - 1;
}

}  // namespace

setup::ManualAddressSetupDialog::ManualAddressSetupDialog(dmx::DrivenInterface& interface,
                                                          QWidget* parent,
                                                          const ui::TickSourceMaker& makeTicks)
    : SetupDialog(interface, QStringLiteral("DMX Address Manual Remote Setup V1.0"), kDialogWidth,
                  kDialogHeight, kTickPeriod, setup::SetupSession::Opening::OwnFrame, parent,
                  makeTicks) {
    const ui::BuiltControls built = ui::buildControls(*this, kControls);
    wait_ = built.at<QLabel>(ids::kWait);
    progress_ = built.at<QProgressBar>(ids::kProgress);
    addressBar_ = built.at<QScrollBar>(ids::kAddressBar);
    fixtureBar_ = built.at<QScrollBar>(ids::kFixtureBar);
    fixtureLabel_ = built.at<QLabel>(ids::kFixtureLabel);
    addressLabel_ = built.at<QLabel>(ids::kAddressLabel);
    address_ = built.at<ui::FocusLossEdit>(ids::kAddress);
    fixture_ = built.at<ui::FocusLossEdit>(ids::kFixture);
    setup_ = built.at<QPushButton>(ids::kSetup);
    setup_->setAutoDefault(false);
    for (QWidget* control : slotPhaseControls()) {
        control->hide();
    }

    addressPair_ =
        new setup::EntryPairControls(address_, addressBar_, setup::kHighestAddress, this);
    addressPair_->checkOnFocusLoss(QString::fromLatin1(setup::kAddressRangeMessage), {});
    fixturePair_ = new setup::EntryPairControls(fixture_, fixtureBar_, setup::kSlotCount, this);
    fixturePair_->checkOnFocusLoss(QString::fromLatin1(setup::kFixtureRangeMessage), {});
    connect(fixturePair_, &setup::EntryPairControls::accepted, this,
            &setup::ManualAddressSetupDialog::onFixtureNumberEntered);
    connect(fixturePair_, &setup::EntryPairControls::moved, this,
            &setup::ManualAddressSetupDialog::chooseSlot);
    connect(setup_, &QPushButton::clicked, this, &setup::ManualAddressSetupDialog::onSetupClicked);
}

bool setup::ManualAddressSetupDialog::initialise() {
    setDialogIcon();
    startTicks();
    progress_->setRange(kNoTicksDone, setup::ManualAddressRun::kWaitingTicks);
    progress_->setValue(kNoTicksDone);
    addressPair_->setRange();
    fixturePair_->setRange();
    return true;
}

// The progress counts the ticks before this one, so the first tick shows 0 and the 200th shows
// 199. That last one also begins the slot phase and hides the bar, which therefore never shows
// 200. Later ticks return an empty outcome and leave the widgets alone.
void setup::ManualAddressSetupDialog::onTick() {
    const setup::ManualAddressRun::TickOutcome outcome = run_.tick();
    if (outcome.progress) {
        progress_->setValue(*outcome.progress);
    }
    if (outcome.slotPhaseBegan) {
        showSlotControls();
    }
}

void setup::ManualAddressSetupDialog::restartFrame() {
    run_.restartFrame();
    // During the wait the run has gone back to its full countdown, so the bar must follow. In the
    // slot phase the run lights the chosen slot again, and the controls already show it.
    if (!run_.inSlotPhase()) {
        progress_->setValue(kNoTicksDone);
    }
}

// The one list used for both hiding and showing; a control missing from it would be visible during
// the wait.
QList<QWidget*> setup::ManualAddressSetupDialog::slotPhaseControls() const {
    return {addressBar_, fixtureBar_, fixtureLabel_, addressLabel_, address_, fixture_, setup_};
}

void setup::ManualAddressSetupDialog::showSlotControls() {
    progress_->hide();
    wait_->hide();
    for (QWidget* control : slotPhaseControls()) {
        control->show();
    }
    // Only the text needs setting, as the run has already selected and lit slot 0 in the same
    // tick.
    ui::setTextQuietly(fixture_, kFirstFixture);
}

// The select channel follows at the next tick; the address edit shows what
// this run last gave the fixture.
void setup::ManualAddressSetupDialog::chooseSlot(int slot) {
    // The fixture edit is not touched, because it already shows the number: the pair writes it
    // before it emits moved, and accepted comes from the typed text. A slot without a recorded
    // address empties the address edit, so the previous fixture's address is not left standing
    // there.
    run_.select(slot);
    const int address = run_.recordedAddress(slot);
    ui::setTextQuietly(address_,
                       address == setup::kNoAddress ? QString() : QString::number(address));
}

// Leaving the fixture edit with the fixture already chosen, on the way from
// the address edit to Setup, keeps the address the user has just typed.
void setup::ManualAddressSetupDialog::onFixtureNumberEntered(int fixtureNumber) {
    // With slot 2 chosen, leaving the edit at 3 gives slot 2 again and does nothing, while 4 gives
    // slot 3 and chooses it.
    if (slotOf(fixtureNumber) != run_.selectedSlot()) {
        chooseSlot(slotOf(fixtureNumber));
    }
}

void setup::ManualAddressSetupDialog::onSetupClicked() {
    // For a number out of range, check has already shown the warning and cleared the edit by the
    // time it returns. Only a number in range reaches the run, which applies it to the chosen
    // slot.
    const setup::EntryReading reading = addressPair_->check();
    if (reading.check == setup::EntryCheck::InRange) {
        run_.setAddress(reading.number);
    }
}
