#include "setup/auto_address_setup_dialog.h"

#include <chrono>

#include "setup/setup_frames.h"
#include "setup/setup_ids.h"
#include "ui/controls.h"
#include "ui/kill_focus_edit.h"
#include "ui/message_box.h"

namespace {

constexpr int kWidthDu = 316;
constexpr int kHeightDu = 52;
constexpr std::chrono::milliseconds kTickPeriod(50);

constexpr int kNoFramesSent = 0;
const QString kPairName = QStringLiteral("First Address");
const QString kAddressAfterMessage = QStringLiteral("1");

}  // namespace

setup::AutoAddressSetupDialog::AutoAddressSetupDialog(QWidget* parent,
                                                      const ui::TickSourceMaker& makeTicks)
    : SetupDialog(QStringLiteral("DMX Address Auto Remote Setup V1.0"), kWidthDu, kHeightDu,
                  kTickPeriod, setup::SetupSession::Opening::Idle, parent, makeTicks) {
    // Creation order, which is also the tab order.
    setup_ = ui::addButton(*this, auto_ids::kSetup, QStringLiteral("Setup"), {256, 7, 50, 14});
    setup_->setAutoDefault(false);
    address_ = ui::addKillFocusEdit(*this, auto_ids::kFirstAddress, {66, 8, 40, 12}, kPairName,
                                    ui::EditKind::Digits);
    addressBar_ = ui::addScrollBar(*this, auto_ids::kFirstAddressBar, Qt::Horizontal,
                                   {112, 9, 136, 10}, kPairName);
    progress_ = ui::addProgressBar(*this, auto_ids::kProgress, {50, 31, 256, 10},
                                   QStringLiteral("Progress"));
    wait_ = ui::addLabel(*this, auto_ids::kWait, QStringLiteral("Wait ..."), {10, 32, 38, 8});
    firstAddressLabel_ = ui::addLabel(*this, auto_ids::kFirstAddressLabel,
                                      QStringLiteral("First Address :"), {10, 10, 54, 8});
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
    progress_->setRange(kNoFramesSent, setup::AutoAddressRun::kFrameCount);
    progress_->setValue(kNoFramesSent);
    address_->setText(kAddressAfterMessage);
    addressPair_->setRange();
    return true;
}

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

void setup::AutoAddressSetupDialog::finishRun() {
    run_.finish();
    showRunControls(false);
    progress_->setValue(kNoFramesSent);
}
