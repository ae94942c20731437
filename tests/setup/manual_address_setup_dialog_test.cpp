// The manual address setup dialog: the waiting phase behind its progress bar,
// then choosing fixtures and giving them addresses while the slot frame goes
// out, as the fixtures on the line see it.
#include "setup/manual_address_setup_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <functional>

#include "tests/setup/setup_calls.h"
#include "tests/setup/setup_dialog_fixture.h"
#include "tests/support/modal_driver.h"

namespace {

using setup_testing::accessibleName;
namespace ids = setup::manual_ids;
using setup_testing::blankOpenSequence;
using setup_testing::calls;
using setup_testing::control;
using setup_testing::typeAndLeave;
using testing_support::ModalDriver;
using Lines = std::vector<std::string>;

// Written out as a number here, so a change to the length of the waiting phase in the run makes
// these tests fail.
constexpr int kWaitingTicks = 200;

// Each test starts with a dialog freshly opened in its waiting phase and the opening reports
// already checked and dropped. Time moves by tick(), so the tests decide exactly how many ticks
// the dialog has seen.
class ManualAddressSetupDialogTest : public setup_testing::SetupDialogTest {
protected:
    void SetUp() override {
        SetupDialogTest::SetUp();
        reopen();
    }
    void TearDown() override {
        // Destroying the dialog sends stand-by, so it goes before the base class takes down what
        // it set up.
        dialog_.reset();
        SetupDialogTest::TearDown();
    }

    // The old dialog goes first, so that its stand-by lands before the record is cleared and
    // cannot mix with the new opening sequence. Line frames are not cleared here.
    void reopen() {
        dialog_.reset();
        device_->clearRecords();
        dialog_ = open<setup::ManualAddressSetupDialog>();
        EXPECT_EQ(calls(*device_), blankOpenSequence());
        device_->clearRecords();
    }
    // Ends with fixture 1 lit and no reports or frames recorded. The 200th tick is the one that
    // switches to the slot frame, so it is included.
    void passWaitingPhase() {
        tick(kWaitingTicks);
        device_->clearRecords();
        device_->clearFrames();
    }

    // The controls are looked up on each call rather than kept, because reopen() replaces the
    // dialog and a stored pointer would dangle.
    QLineEdit* addressEdit() { return control<QLineEdit>(*dialog_, ids::kAddress); }
    QLineEdit* fixtureEdit() { return control<QLineEdit>(*dialog_, ids::kFixture); }
    QScrollBar* addressBar() { return control<QScrollBar>(*dialog_, ids::kAddressBar); }
    QScrollBar* fixtureBar() { return control<QScrollBar>(*dialog_, ids::kFixtureBar); }
    QProgressBar* progress() { return control<QProgressBar>(*dialog_, ids::kProgress); }
    QPushButton* setupButton() { return control<QPushButton>(*dialog_, ids::kSetup); }

    // The controls that show in the slot phase, then "Wait ..." and the progress bar.
    std::vector<bool> visibility() {
        // The order of ids is the order of the flags in kWaiting and kSlotPhase; a control added
        // here needs a flag in both.
        std::vector<bool> shown;
        for (int id : {ids::kAddressBar, ids::kFixtureBar, ids::kFixtureLabel, ids::kAddressLabel,
                       ids::kAddress, ids::kFixture, ids::kSetup, ids::kWait, ids::kProgress}) {
            shown.push_back(control<QWidget>(*dialog_, id)->isVisible());
        }
        return shown;
    }
    const std::vector<bool> kWaiting{false, false, false, false, false, false, false, true, true};
    const std::vector<bool> kSlotPhase{true, true, true, true, true, true, true, false, false};

    std::unique_ptr<setup::ManualAddressSetupDialog> dialog_;
};

TEST_F(ManualAddressSetupDialogTest, PreparesTheBlankFrameWhenCreatedBeforeItsWindowShows) {
    dialog_.reset();
    device_->clearRecords();
    setup::ManualAddressSetupDialog unshown(interface_, nullptr, ticks_.maker());
    EXPECT_EQ(calls(*device_), blankOpenSequence());
    EXPECT_FALSE(ticks_.running());
}

TEST_F(ManualAddressSetupDialogTest, OpensWaitingBehindTheProgressBarWithTheEntryPairsHidden) {
    EXPECT_EQ(dialog_->windowTitle(), "DMX Address Manual Remote Setup V1.0");
    EXPECT_FALSE(dialog_->windowIcon().isNull());
    EXPECT_EQ(ticks_.period().count(), 25);
    EXPECT_EQ(visibility(), kWaiting);
    EXPECT_EQ(control<QLabel>(*dialog_, ids::kWait)->text(), "Wait ...");
    EXPECT_EQ(control<QLabel>(*dialog_, ids::kFixtureLabel)->text(), "Select Fixture:");
    EXPECT_EQ(control<QLabel>(*dialog_, ids::kAddressLabel)->text(), "DMX Address:");
    EXPECT_EQ(setupButton()->text(), "Setup");
    EXPECT_FALSE(setupButton()->isDefault());
    EXPECT_EQ(std::pair(progress()->minimum(), progress()->maximum()), std::pair(0, 200));
    EXPECT_EQ(std::pair(addressBar()->minimum(), addressBar()->maximum()), std::pair(0, 511));
    // A fixture takes three channels, so 170 of them fill 510 of the 512 slots. Position 169
    // therefore stands for fixture 170.
    EXPECT_EQ(std::pair(fixtureBar()->minimum(), fixtureBar()->maximum()), std::pair(0, 169));
    EXPECT_EQ(addressEdit()->text(), "");
    EXPECT_EQ(fixtureEdit()->text(), "");
    EXPECT_EQ(accessibleName(addressEdit()), "DMX Address");
    EXPECT_EQ(accessibleName(addressBar()), "DMX Address");
    EXPECT_EQ(accessibleName(fixtureEdit()), "Select Fixture");
    EXPECT_EQ(accessibleName(fixtureBar()), "Select Fixture");
    EXPECT_EQ(accessibleName(progress()), "Progress");
}

TEST_F(ManualAddressSetupDialogTest,
       The200thTickShowsTheEntryPairsWithFixture1AndTheSlotFrameStarts) {
    // Progress trails the ticks by one: the first tick shows 0 and the 199th shows 198. The loop
    // stops one tick short so that the change of phase can be checked by itself.
    for (int done = 0; done < kWaitingTicks - 1; ++done) {
        tick();
        ASSERT_EQ(progress()->value(), done);
    }
    EXPECT_EQ(visibility(), kWaiting);
    EXPECT_EQ(calls(*device_), Lines(kWaitingTicks - 1, "start"));
    for (const sim::FrameRecord& frame : device_->frames()) {
        ASSERT_EQ(frame.startCode, 0xFE);
        ASSERT_EQ(frame.dmxSlots, sim::Bytes(512, 0));
    }

    device_->clearRecords();
    tick();
    // The light of fixture 1 is set before the mode changes, so the very first frame with start
    // code FD already carries it. The plain start then sends that frame.
    EXPECT_EQ(calls(*device_), (Lines{"set 2=255", "mode FD 00 512", "start"}));
    EXPECT_EQ(visibility(), kSlotPhase);
    EXPECT_EQ(fixtureEdit()->text(), "1");
    EXPECT_EQ(addressEdit()->text(), "");
    sim::Bytes firstSlotFrame(512, 0);
    firstSlotFrame[2] = 255;
    EXPECT_EQ(device_->frames().back().startCode, 0xFD);
    EXPECT_EQ(device_->frames().back().dmxSlots, firstSlotFrame);

    device_->clearRecords();
    tick();
    // From now on a tick sends the light and the start in one command.
    EXPECT_EQ(calls(*device_), Lines{"start with 2=255"});
    // clearRecords() left the frames alone, so the line still holds the whole run: 199 waiting
    // frames, then two slot frames, each cut to the start code and three slots.
    Lines frames(kWaitingTicks - 1, "FE 00 00 00");
    frames.insert(frames.end(), 2, "FD 00 00 FF");
    EXPECT_EQ(setup_testing::frameHeads(*device_, 3), frames);
}

TEST_F(ManualAddressSetupDialogTest, ChoosingFixture5ByEditOrByScrollBarLightsItAtTheNextTick) {
    // Both ways must lead to the same reports. The bar starts at 0, so four single steps reach
    // position 4, which is fixture 5 with its light on channel 14.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"typed", [this] { typeAndLeave(fixtureEdit(), "5"); }},
        {"scroll bar",
         [this] {
             for (int step = 0; step < 4; ++step) {
                 fixtureBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
             }
         }},
    };
    for (const auto& [way, choose] : ways) {
        SCOPED_TRACE(way);
        // Without a new dialog the second way would start with fixture 5 already lit, and there
        // would be no light on channel 2 to clear.
        reopen();
        passWaitingPhase();
        choose();
        EXPECT_EQ(fixtureEdit()->text(), "5");
        EXPECT_TRUE(device_->sentReports().empty());
        tick();
        EXPECT_EQ(calls(*device_), (Lines{"set 2=0", "start with 14=255"}));
        device_->clearRecords();
        tick();
        EXPECT_EQ(calls(*device_), Lines{"start with 14=255"});
    }
}

TEST_F(ManualAddressSetupDialogTest,
       SetupGivesTheLitFixtureItsAddressWhichShowsAgainWhenItIsChosenAgain) {
    passWaitingPhase();
    // Setup with an empty address edit must send nothing; in particular it must not write address
    // bytes for fixture 1.
    QTest::mouseClick(setupButton(), Qt::LeftButton);  // no address yet
    EXPECT_TRUE(device_->sentReports().empty());

    for (int step = 0; step < 4; ++step) {
        fixtureBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    // The tick lights fixture 5 now, so the record cleared further down leaves only the two
    // address bytes sent by Setup.
    tick();
    // Tab takes the focus on to the fixture edit; leaving that for Setup with
    // the fixture unchanged keeps the typed address.
    typeAndLeave(addressEdit(), "300");
    EXPECT_EQ(QApplication::focusWidget(), fixtureEdit());
    device_->clearRecords();
    QTest::mouseClick(setupButton(), Qt::LeftButton);
    EXPECT_EQ(calls(*device_), (Lines{"set 12=1", "set 13=44"}));
    tick();
    // Fifteen slots reach just as far as channel 14: the address 01 2C on 12 and 13, then the
    // light.
    EXPECT_EQ(setup_testing::frameHeads(*device_, 15).back(),
              "FD 00 00 00 00 00 00 00 00 00 00 00 00 01 2C FF");

    // No address was given to fixture 2, so choosing it empties the edit instead of leaving 300 to
    // be set by mistake.
    typeAndLeave(fixtureEdit(), "2");
    EXPECT_EQ(addressEdit()->text(), "");
    // Typing leaves the scroll bar on fixture 5: one step left is fixture 4,
    // one step right fixture 5 again.
    fixtureBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(fixtureEdit()->text(), "4");
    EXPECT_EQ(addressEdit()->text(), "");
    fixtureBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(fixtureEdit()->text(), "5");
    EXPECT_EQ(addressEdit()->text(), "300");
    // The recall must work for a typed choice as well as for the bar, so fixture 5 is left and
    // chosen again by typing.
    typeAndLeave(fixtureEdit(), "3");
    typeAndLeave(fixtureEdit(), "5");
    EXPECT_EQ(addressEdit()->text(), "300");

    // The address stays in the frame once the selection moves on.
    typeAndLeave(fixtureEdit(), "1");
    device_->clearRecords();
    tick();
    // No tick ran while fixtures 2, 4, 5, 3 and 5 were chosen, so fixture 5 is still the one lit.
    // The tick goes straight from it to fixture 1, and the choices in between never reach the
    // interface.
    EXPECT_EQ(calls(*device_), (Lines{"set 14=0", "start with 2=255"}));
    EXPECT_EQ(setup_testing::frameHeads(*device_, 15).back(),
              "FD 00 00 FF 00 00 00 00 00 00 00 00 00 01 2C 00");
}

// The upper limit of both ranges: slot 169 has its address on channels 507 and 508 and its light
// on 509. Address 512 is 2*256+0, so the low byte is a real zero and must still be sent.
TEST_F(ManualAddressSetupDialogTest, Fixture170GetsTheLastSlotsChannels) {
    passWaitingPhase();
    fixtureBar()->setSliderPosition(169);  // dragged to the right end
    EXPECT_EQ(fixtureEdit()->text(), "170");
    addressBar()->setSliderPosition(511);
    EXPECT_EQ(addressEdit()->text(), "512");
    tick();
    QTest::mouseClick(setupButton(), Qt::LeftButton);
    tick();
    EXPECT_EQ(calls(*device_), (Lines{"set 2=0", "start with 509=255", "set 507=2", "set 508=0",
                                      "start with 509=255"}));
    const sim::Bytes onLine = device_->frames().back().dmxSlots;
    // The slice runs to the end of the frame, so it also shows that channels 510 and 511, which
    // belong to no fixture, stay zero.
    EXPECT_EQ(sim::Bytes(onLine.begin() + 507, onLine.end()), (sim::Bytes{2, 0, 255, 0, 0}));
}

// Leaving after 50 of the 200 ticks must give no mode command for start code FD. The dialog is
// both closed and destroyed, yet stand-by may appear only once.
TEST_F(ManualAddressSetupDialogTest,
       ClosingDuringTheWaitingPhaseSendsStandByWithoutEverSelectingTheSlotFrame) {
    tick(50);
    dialog_->close();
    dialog_.reset();
    Lines expected(50, "start");
    expected.push_back("stand-by");
    EXPECT_EQ(calls(*device_), expected);
}

}  // namespace
