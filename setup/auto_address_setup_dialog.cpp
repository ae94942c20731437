/*
 * Runs the automatic address setup from a dialog: a click on Setup checks the entered address,
 * starts the run and swaps the entry controls for a progress bar. Each timer tick then lets the
 * run send one frame and moves the bar to match. The last frame brings up a message, whose
 * callback ends the output and brings the entry controls back.
 */
#include "setup/auto_address_setup_dialog.h"

#include <chrono>

#include "setup/setup_frames.h"
#include "setup/setup_ids.h"
#include "ui/control_table.h"
#include "ui/focus_loss_edit.h"
#include "ui/message_box.h"

namespace {

constexpr int kDialogWidth = 316;
constexpr int kDialogHeight = 52;
// At this period the 255 frames of a run take about 12.75 seconds.
constexpr std::chrono::milliseconds kTickPeriod(50);

constexpr int kNoFramesSent = 0;
const QString kAddressAfterMessage = QStringLiteral("1");

using ui::ControlKind;
namespace ids = setup::auto_ids;

// In creation order, which is also the tab order.
constexpr ui::ControlRow kControls[] = {
    {ControlKind::Button, ids::kSetup, "Setup", {256, 7, 50, 14}},
    {ControlKind::CheckedDigitsEdit, ids::kFirstAddress, "", {66, 8, 40, 12}, "First Address"},
    {ControlKind::HorizontalScrollBar,
     ids::kFirstAddressBar,
     "",
     {112, 9, 136, 10},
     "First Address"},
    {ControlKind::ProgressBar, ids::kProgress, "", {50, 31, 256, 10}, "Progress"},
    {ControlKind::Label, ids::kWait, "Wait ...", {10, 32, 38, 8}},
    {ControlKind::Label, ids::kFirstAddressLabel, "First Address :", {10, 10, 54, 8}},
};

}  // namespace

setup::AutoAddressSetupDialog::AutoAddressSetupDialog(dmx::DrivenInterface& interface,
                                                      QWidget* parent,
                                                      const ui::TickSourceMaker& makeTicks)
    : SetupDialog(interface, QStringLiteral("DMX Address Auto Remote Setup V1.0"), kDialogWidth,
                  kDialogHeight, kTickPeriod, setup::SetupSession::Opening::Idle, parent,
                  makeTicks) {
    const ui::BuiltControls built = ui::buildControls(*this, kControls);
    setup_ = built.at<QPushButton>(auto_ids::kSetup);
    // Keeps Enter from pressing Setup while another control has the focus, which Qt does for
    // auto-default buttons in a dialog.
    setup_->setAutoDefault(false);
    address_ = built.at<ui::FocusLossEdit>(auto_ids::kFirstAddress);
    addressBar_ = built.at<QScrollBar>(auto_ids::kFirstAddressBar);
    progress_ = built.at<QProgressBar>(auto_ids::kProgress);
    wait_ = built.at<QLabel>(auto_ids::kWait);
    firstAddressLabel_ = built.at<QLabel>(auto_ids::kFirstAddressLabel);
    showRunControls(false);

    addressPair_ =
        new setup::EntryPairControls(address_, addressBar_, setup::kHighestAddress, this);
    addressPair_->checkOnFocusLoss(QString::fromLatin1(setup::kAddressRangeMessage),
                                   kAddressAfterMessage);
    connect(setup_, &QPushButton::clicked, this, &setup::AutoAddressSetupDialog::onSetupClicked);
}

bool setup::AutoAddressSetupDialog::initialise() {
    setDialogIcon();
    startTicks();
    // One unit of the bar is one frame, so framesSent() can be shown unscaled.
    progress_->setRange(kNoFramesSent, setup::AutoAddressRun::kFrameCount);
    progress_->setValue(kNoFramesSent);
    address_->setText(kAddressAfterMessage);
    addressPair_->setRange();
    return true;
}

// The entry controls and the run controls are never shown together. Hiding Setup also keeps a
// second click from starting the countdown over in the middle of a run.
void setup::AutoAddressSetupDialog::showRunControls(bool running) {
    firstAddressLabel_->setVisible(!running);
    address_->setVisible(!running);
    setup_->setVisible(!running);
    addressBar_->setVisible(!running);
    progress_->setVisible(running);
    wait_->setVisible(running);
}

void setup::AutoAddressSetupDialog::onSetupClicked() {
    const setup::EntryReading reading = addressPair_->check();
    // An empty edit stops here as well, since Empty is not InRange; no run starts and the controls
    // stay as they are.
    if (reading.check != setup::EntryCheck::InRange) {
        return;
    }
    run_.start(reading.number);
    showRunControls(true);
    progress_->setValue(kNoFramesSent);
}

void setup::AutoAddressSetupDialog::onTick() {
    switch (run_.tick()) {
        case setup::AutoAddressRun::Tick::Idle:
            break;
        case setup::AutoAddressRun::Tick::Sending:
            progress_->setValue(run_.framesSent());
            break;
        // The countdown is already 0 here, so framesSent() would give 0; the full value has to
        // come from the constant.
        case setup::AutoAddressRun::Tick::Finished:
            // The bar is full when the message says the setup is finished.
            progress_->setValue(setup::AutoAddressRun::kFrameCount);
            // The interface keeps the frame until the user has read this; the
            // ticks that come meanwhile find the run idle and send nothing.
            ui::showMessageAfterTick(this, QStringLiteral("The Fixture DMX Address Setup Finish"),
                                     [this] { finishRun(); });
            break;
    }
}

void setup::AutoAddressSetupDialog::restartFrame() {
    run_.restartFrame();
    // A run interrupted after 100 frames has its countdown back at 255, so this sets the bar to 0;
    // an idle run gives 0 too.
    progress_->setValue(run_.framesSent());
}

// Leaves the edit's text alone, so the address just sent is still there for another run.
void setup::AutoAddressSetupDialog::finishRun() {
    run_.finish();
    showRunControls(false);
    progress_->setValue(kNoFramesSent);
}
