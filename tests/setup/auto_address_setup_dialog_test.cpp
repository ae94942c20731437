// The automatic address setup dialog: its controls, a run from Setup to the
// end message and stand-by, and the ways a run does not start or is cut short.
#include "setup/auto_address_setup_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "tests/setup/setup_calls.h"
#include "tests/setup/setup_dialog_fixture.h"
#include "tests/support/modal_driver.h"

namespace {

using setup_testing::accessibleName;
using setup_testing::calls;
using setup_testing::control;
using testing_support::ModalDriver;
using Lines = std::vector<std::string>;
namespace ids = setup::auto_ids;

// The number of frames in a whole run. Each tick sends one, so the progress bar's maximum of 255
// and the number of "start" calls must both agree with it.
constexpr int kFrames = 255;

class AutoAddressSetupDialogTest : public setup_testing::SetupDialogTest {
protected:
    void SetUp() override {
        // The base class goes first because opening the dialog and reading device_ rely on what it
        // has set up.
        SetupDialogTest::SetUp();
        dialog_ = open<setup::AutoAddressSetupDialog>();
        // Unlike the other setup dialogs, this one sends nothing until Setup.
        EXPECT_TRUE(device_->sentReports().empty());
    }
    void TearDown() override {
        // The dialog has to go before the base class tears down. Left to the member's own
        // destructor it would outlive TearDown, and a dialog closed in the middle of a run still
        // sends stand-by to the device.
        dialog_.reset();
        SetupDialogTest::TearDown();
    }

    QPushButton* setupButton() { return control<QPushButton>(*dialog_, ids::kSetup); }
    QLineEdit* addressEdit() { return control<QLineEdit>(*dialog_, ids::kFirstAddress); }
    QScrollBar* addressBar() { return control<QScrollBar>(*dialog_, ids::kFirstAddressBar); }
    QProgressBar* progress() { return control<QProgressBar>(*dialog_, ids::kProgress); }

    // Which of the dialog's controls show: Setup, edit, scroll bar, progress
    // bar, "Wait ...", "First Address :".
    std::vector<bool> visibility() {
        // isVisible() is true only while the parent window is shown as well, so these values mean
        // something only for an open dialog.
        return {setupButton()->isVisible(),
                addressEdit()->isVisible(),
                addressBar()->isVisible(),
                progress()->isVisible(),
                control<QLabel>(*dialog_, ids::kWait)->isVisible(),
                control<QLabel>(*dialog_, ids::kFirstAddressLabel)->isVisible()};
    }
    // Both lists follow the order of visibility(). They are exact opposites: a control that shows
    // while idle is hidden while sending, and the other way round.
    const std::vector<bool> kIdle{true, true, true, false, false, true};
    const std::vector<bool> kSending{false, false, false, true, true, false};

    std::unique_ptr<setup::AutoAddressSetupDialog> dialog_;
};

TEST_F(AutoAddressSetupDialogTest, OpensIdleWithAddress1InTheFirstAddressPairAndTheFocusOnSetup) {
    EXPECT_EQ(dialog_->windowTitle(), "DMX Address Auto Remote Setup V1.0");
    EXPECT_FALSE(dialog_->windowIcon().isNull());
    EXPECT_EQ(ticks_.period().count(), 50);
    EXPECT_EQ(visibility(), kIdle);
    EXPECT_EQ(setupButton()->text(), "Setup");
    EXPECT_FALSE(setupButton()->isDefault());
    EXPECT_EQ(addressEdit()->text(), "1");
    EXPECT_EQ(control<QLabel>(*dialog_, ids::kWait)->text(), "Wait ...");
    EXPECT_EQ(control<QLabel>(*dialog_, ids::kFirstAddressLabel)->text(), "First Address :");
    EXPECT_EQ(addressBar()->orientation(), Qt::Horizontal);
    // The bar counts from 0 and the edit from 1, so positions 0 to 511 stand for addresses 1 to
    // 512.
    EXPECT_EQ(std::pair(addressBar()->minimum(), addressBar()->maximum()), std::pair(0, 511));
    EXPECT_EQ(addressBar()->value(), 0);
    EXPECT_EQ(std::pair(progress()->minimum(), progress()->maximum()), std::pair(0, 255));
    EXPECT_EQ(accessibleName(addressEdit()), "First Address");
    EXPECT_EQ(accessibleName(addressBar()), "First Address");
    EXPECT_EQ(accessibleName(progress()), "Progress");
    EXPECT_EQ(accessibleName(setupButton()), "Setup");
    EXPECT_EQ(QApplication::focusWidget(), setupButton());
    EXPECT_EQ(setupButton()->nextInFocusChain(), addressEdit());
}

TEST_F(AutoAddressSetupDialogTest,
       SetupSends255FirstAddressFramesThenTheMessageAndOnlyAfterOkStandBy) {
    // setSliderPosition() goes through the slider's move action as a drag does, whereas setValue()
    // raises no action. Position 99 is address 100.
    addressBar()->setSliderPosition(99);  // dragged
    EXPECT_EQ(addressEdit()->text(), "100");
    QTest::mouseClick(setupButton(), Qt::LeftButton);
    // Setup only prepares the frame. Address 100 goes out as 99, split into a high byte of 0 and a
    // low byte of 99, and no "start" is sent before the first tick.
    EXPECT_EQ(calls(*device_), (Lines{"set 0=0", "set 1=99", "mode FC 00 2"}));
    EXPECT_EQ(visibility(), kSending);
    EXPECT_EQ(progress()->value(), 0);

    device_->clearRecords();
    // Stops after 254 ticks. The tick for the last frame opens the end message and does not return
    // until that is closed, so it needs the driver below.
    for (int frame = 1; frame < kFrames; ++frame) {
        tick();
        ASSERT_EQ(progress()->value(), frame);
    }
    EXPECT_EQ(calls(*device_), Lines(kFrames - 1, "start"));

    ModalDriver driver;
    // The step must be queued before the last tick, since the message box holds up the test's own
    // code until it is closed. What has to be true while the message is open can therefore be
    // checked only in here.
    driver.then([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        EXPECT_EQ(box->parentWidget(), dialog_.get());
        // Comparing the whole list also shows that no stand-by has gone out before OK is clicked.
        EXPECT_EQ(calls(*device_), Lines(kFrames, "start"));
        EXPECT_EQ(progress()->value(), progress()->maximum()) << "the bar is full first";
        // The ticks go on behind the message; the run is over.
        EXPECT_EQ(tick(), 1);
        EXPECT_EQ(calls(*device_), Lines(kFrames, "start"));
        EXPECT_EQ(visibility(), kSending);
        testing_support::clickOk(modal);
    });
    // Sends frame 255, runs the step above while the message is open, and comes back only after
    // OK. The checks that follow see the finished run.
    tick();
    ASSERT_EQ(driver.seen().size(), 1U);
    EXPECT_EQ(driver.seen()[0].text, "The Fixture DMX Address Setup Finish");
    EXPECT_EQ(driver.seen()[0].title, QApplication::applicationName());
    // 255 calls of "start" and one stand-by make 256.
    EXPECT_EQ(calls(*device_).size(), kFrames + 1U);
    EXPECT_EQ(calls(*device_).back(), "stand-by");
    // The low byte 99 is hexadecimal 63, and all 255 frames must carry the same address.
    EXPECT_EQ(setup_testing::frameHeads(*device_, 2), Lines(kFrames, "FC 00 63"));
    EXPECT_EQ(visibility(), kIdle);
    EXPECT_EQ(progress()->value(), 0);
    EXPECT_EQ(addressEdit()->text(), "100");

    device_->clearRecords();
    // A tick after the end must send nothing. The second Setup then has to prepare the same frame
    // again from the address left in the edit, which shows that no state of the finished run
    // blocks a new one.
    tick();
    EXPECT_TRUE(device_->sentReports().empty());
    QTest::mouseClick(setupButton(), Qt::LeftButton);
    EXPECT_EQ(calls(*device_), (Lines{"set 0=0", "set 1=99", "mode FC 00 2"}));
    EXPECT_EQ(visibility(), kSending);
}

TEST_F(AutoAddressSetupDialogTest, SetupWithAnEmptyEditSendsNothingAndChangesNothing) {
    addressEdit()->clear();
    ModalDriver driver;
    QTest::mouseClick(setupButton(), Qt::LeftButton);
    // A run would send its first frame on a tick, so this shows that none was started unseen. An
    // empty edit also differs from 0 or 513 in that it brings up no message.
    tick();
    EXPECT_TRUE(device_->sentReports().empty());
    EXPECT_TRUE(driver.seen().empty());
    EXPECT_EQ(visibility(), kIdle);
}

TEST_F(AutoAddressSetupDialogTest, ClosingDuringARunSendsStandByAtOnceWithoutTheEndMessage) {
    QTest::mouseClick(setupButton(), Qt::LeftButton);
    tick(10);
    ModalDriver driver;
    dialog_->close();
    // The calls are read after the dialog is destroyed, so stand-by must still be the last one
    // when both closing and destruction are done.
    dialog_.reset();
    EXPECT_TRUE(driver.seen().empty());
    const Lines sent = calls(*device_);
    EXPECT_EQ(sent.back(), "stand-by");
    // Ten ticks gave ten frames. Closing must not send the 245 that remain.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "start"), 10);
    EXPECT_EQ(device_->mode(), sim::VirtualDmxInterface::Mode::StandBy);
}

}  // namespace
