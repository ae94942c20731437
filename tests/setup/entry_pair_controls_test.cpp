// The address entry pairs on the setup dialogs: the check when an edit is
// left, and what the scroll bar's actions, keys and the accessibility bus do
// to the number.
#include <QAccessibleValueInterface>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <functional>

#include "tests/setup/setup_calls.h"
#include "tests/setup/setup_dialog_fixture.h"
#include "tests/support/modal_driver.h"

namespace {

using setup_testing::calls;
using setup_testing::control;
using setup_testing::typeAndLeave;
using testing_support::ModalDriver;
using Lines = std::vector<std::string>;
using EntryPairTest = setup_testing::SetupDialogTest;
using Kind = setup_testing::SetupKind;

constexpr char kAddressMessage[] = "DMX Address Must Range in 1 to 512";
constexpr char kFixtureMessage[] = "Fixture Number Only From 1 to 170";
// Twenty nines are more than an unsigned 64-bit integer can hold, so the row fails if the number
// is cut down to a smaller type before its range is checked.
constexpr char kManyDigits[] = "99999999999999999999";

// The text left after a refusal depends on the dialog: the automatic setup goes back to "1", the
// manual setup empties the edit. Accepted text stays as it was typed.
struct LeaveCase {
    const char* name;
    Kind kind;
    int editId;
    const char* typed;
    const char* message;  // nullptr: none
    const char* textAfter;
};

TEST_F(EntryPairTest, LeavingAnEditWithANumberOutOfRangeWarnsResetsTheTextAndTakesTheFocusBack) {
    const LeaveCase cases[] = {
        {"auto 0", Kind::Auto, setup_testing::kAddressEdit, "0", kAddressMessage, "1"},
        {"auto 513", Kind::Auto, setup_testing::kAddressEdit, "513", kAddressMessage, "1"},
        {"auto many digits", Kind::Auto, setup_testing::kAddressEdit, kManyDigits, kAddressMessage,
         "1"},
        {"auto empty", Kind::Auto, setup_testing::kAddressEdit, "", nullptr, ""},
        {"auto 512", Kind::Auto, setup_testing::kAddressEdit, "512", nullptr, "512"},
        {"manual address 0", Kind::Manual, setup_testing::kAddressEdit, "0", kAddressMessage, ""},
        {"manual address 513", Kind::Manual, setup_testing::kAddressEdit, "513", kAddressMessage,
         ""},
        {"manual address many digits", Kind::Manual, setup_testing::kAddressEdit, kManyDigits,
         kAddressMessage, ""},
        {"manual address 1", Kind::Manual, setup_testing::kAddressEdit, "1", nullptr, "1"},
        {"manual fixture 0", Kind::Manual, setup::manual_ids::kFixture, "0", kFixtureMessage, ""},
        {"manual fixture 171", Kind::Manual, setup::manual_ids::kFixture, "171", kFixtureMessage,
         ""},
        {"manual fixture many digits", Kind::Manual, setup::manual_ids::kFixture, kManyDigits,
         kFixtureMessage, ""},
        {"manual fixture empty", Kind::Manual, setup::manual_ids::kFixture, "", nullptr, ""},
        {"standard address is not checked", Kind::Standard, setup_testing::kAddressEdit, "999",
         nullptr, "999"},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each row keeps the text and focus of one case out of the next.
        std::unique_ptr<setup::SetupDialog> dialog = openReady(c.kind);
        auto* edit = control<QLineEdit>(*dialog, c.editId);
        // Filled while the message is open and compared after it has closed. It stays empty in
        // rows without a message, which leave the loop before the comparison.
        Lines sentBehindTheMessage;
        ModalDriver driver;
        // Queued before typing, because leaving the edit opens the message and typeAndLeave()
        // returns only once it is closed.
        driver.then([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            // The timer keeps ticking behind the message.
            tick();
            sentBehindTheMessage = calls(*device_);
            testing_support::clickOk(modal);
        });

        typeAndLeave(edit, QString::fromLatin1(c.typed));

        EXPECT_EQ(edit->text(), QString::fromLatin1(c.textAfter));
        if (c.message == nullptr) {
            EXPECT_TRUE(driver.seen().empty());
            // Shows that the edit really lost the focus. Without this, a row that expects no
            // message would also pass if the check on leaving had never been reached.
            EXPECT_NE(QApplication::focusWidget(), edit);
            continue;
        }
        ASSERT_EQ(driver.seen().size(), 1U);
        // Asks the dialog, not the application: a window remembers which child has its focus even
        // while it is not active, whereas QApplication::focusWidget() needs an active window.
        EXPECT_EQ(driver.seen()[0].text, c.message);
        // The edit gets the focus as soon as the dialog is active again.
        EXPECT_EQ(dialog->focusWidget(), edit);
        // A refused number changes nothing on the line: the manual setup keeps
        // fixture 1 lit, the automatic setup stays idle.
        const Lines keptLit{"start with 2=255"};
        EXPECT_EQ(sentBehindTheMessage, c.kind == Kind::Manual ? keptLit : Lines{});
        device_->clearRecords();
        // The tick behind the message and this one must each send the same single line, so neither
        // the refusal nor its closing alters what the manual setup sends.
        tick();
        EXPECT_EQ(calls(*device_), c.kind == Kind::Manual ? keptLit : Lines{});
    }
}

TEST_F(EntryPairTest, AClickOnSetupThatTakesTheFocusFromAnAddressOutOfRangeOnlyWarns) {
    std::unique_ptr<setup::SetupDialog> dialog = openReady(Kind::Auto);
    auto* edit = control<QLineEdit>(*dialog, setup_testing::kAddressEdit);
    auto* setupButton = control<QPushButton>(*dialog, setup_testing::kRunButton);
    // The edit must hold the focus before the click, since the check runs when the click takes it
    // away.
    edit->setFocus(Qt::MouseFocusReason);
    // Selecting the old "1" lets the typed digits replace it. Otherwise they would be added to it,
    // and the text would not be 513.
    edit->selectAll();
    QTest::keyClicks(edit, "513");
    ModalDriver driver;
    driver.then(testing_support::clickOk);

    // One click does two things here: the press moves the focus and brings up the message, and the
    // rest of the click reaches a dialog whose edit has already been reset to "1". That valid text
    // must not be taken for the user's address.
    QTest::mouseClick(setupButton, Qt::LeftButton);

    ASSERT_EQ(driver.seen().size(), 1U);
    EXPECT_EQ(driver.seen()[0].text, kAddressMessage);
    EXPECT_EQ(edit->text(), "1");
    QApplication::setActiveWindow(dialog.get());  // back from the message
    EXPECT_EQ(QApplication::focusWidget(), edit);
    // Not a run to address 1 on every fixture.
    tick();
    EXPECT_TRUE(device_->sentReports().empty());
    EXPECT_TRUE(setupButton->isVisible());

    // The next click is the user's own choice.
    QTest::mouseClick(setupButton, Qt::LeftButton);
    // Address 1 is sent as 0, so both bytes are 0. The text is now in range, and the count of
    // messages stays at one.
    EXPECT_EQ(calls(*device_), (Lines{"set 0=0", "set 1=0", "mode FC 00 2"}));
    EXPECT_EQ(driver.seen().size(), 1U);
}

TEST_F(EntryPairTest, SetupPressedWhileTheFocusStaysInTheEditChecksTheAddressFirst) {
    std::unique_ptr<setup::SetupDialog> dialog = openReady(Kind::Auto);
    auto* edit = control<QLineEdit>(*dialog, setup_testing::kAddressEdit);
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, "999");
    ModalDriver driver;
    driver.then(testing_support::clickOk);

    // As a screen reader's press action does: the focus does not move.
    control<QPushButton>(*dialog, setup_testing::kRunButton)->click();

    ASSERT_EQ(driver.seen().size(), 1U);
    EXPECT_EQ(driver.seen()[0].text, kAddressMessage);
    EXPECT_EQ(edit->text(), "1");
    // The edit reads "1" again by now, so this shows that the press which met the wrong number
    // does not go on with the reset one.
    EXPECT_TRUE(device_->sentReports().empty());
}

// Where a move is accepted the text is the position plus 1, as 41 gives "42". No accepted move
// here ends at "7", so a "7" that is still there proves that the edit was not written to.
struct ScrollCase {
    const char* name;
    int from;
    std::function<void(QScrollBar*)> move;
    int position;
    const char* text;  // "7" where the edit was left alone
};

TEST_F(EntryPairTest, ScrollBarMovesWriteTheNumberButHomeAndEndAndMovesPastTheEndsChangeNothing) {
    // triggerAction() takes the same path as the user's clicks on the arrows and the track, so the
    // dialog can tell the kinds of move apart. Setting a value directly would not say which one
    // was made.
    const auto action = [](QAbstractSlider::SliderAction a) {
        return [a](QScrollBar* bar) { bar->triggerAction(a); };
    };
    const auto key = [](Qt::Key k) { return [k](QScrollBar* bar) { QTest::keyClick(bar, k); }; };
    const ScrollCase cases[] = {
        {"line left at 0", 0, action(QAbstractSlider::SliderSingleStepSub), 0, "7"},
        {"line left", 42, action(QAbstractSlider::SliderSingleStepSub), 41, "42"},
        {"line right", 42, action(QAbstractSlider::SliderSingleStepAdd), 43, "44"},
        {"line right at 511", 511, action(QAbstractSlider::SliderSingleStepAdd), 511, "7"},
        {"page left from 5", 5, action(QAbstractSlider::SliderPageStepSub), 0, "1"},
        {"page left at 0", 0, action(QAbstractSlider::SliderPageStepSub), 0, "7"},
        {"page right from 505", 505, action(QAbstractSlider::SliderPageStepAdd), 511, "512"},
        {"page right at 511", 511, action(QAbstractSlider::SliderPageStepAdd), 511, "7"},
        {"to the left edge", 42, action(QAbstractSlider::SliderToMinimum), 42, "7"},
        {"to the right edge", 42, action(QAbstractSlider::SliderToMaximum), 42, "7"},
        // As the scroll bar takes them, were it given the keyboard focus.
        {"Home key", 42, key(Qt::Key_Home), 42, "7"},
        {"End key", 42, key(Qt::Key_End), 42, "7"},
        {"dragged", 0, [](QScrollBar* bar) { bar->setSliderPosition(99); }, 99, "100"},
        {"dragged to the right end", 3, [](QScrollBar* bar) { bar->setSliderPosition(511); }, 511,
         "512"},
        {"set through the accessibility bus", 0,
         [](QScrollBar* bar) {
             // This names a value and not a kind of move, yet the edit must follow it too: 299
             // gives "300".
             QAccessible::queryAccessibleInterface(bar)->valueInterface()->setCurrentValue(299);
         },
         299, "300"},
    };
    // The standard setup does not check its address when the edit is left, so no message can come
    // between the rows. One dialog serves them all, and each row therefore sets its own starting
    // state.
    std::unique_ptr<setup::SetupDialog> dialog = openReady(Kind::Standard);
    auto* edit = control<QLineEdit>(*dialog, setup_testing::kAddressEdit);
    auto* bar = control<QScrollBar>(*dialog, setup_testing::kAddressBar);
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The bar has to be placed before the text is set. Moving it to 42 writes "43" into the
        // edit, which would overwrite the "7" if the order were turned round.
        bar->setSliderPosition(c.from);
        edit->setText("7");
        c.move(bar);
        // The position is checked along with the text because a refused move must leave both
        // alone: after the Home key the bar still stands at 42 and has not slipped to 0.
        EXPECT_EQ(bar->value(), c.position);
        EXPECT_EQ(edit->text(), c.text);
    }
    // Covers all the rows together: moving the bar changes the number on the dialog and sends
    // nothing to the device by itself.
    EXPECT_TRUE(device_->sentReports().empty());
}

}  // namespace
