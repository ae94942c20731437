// What the three setup dialogs share: Enter and Escape close them without
// running Setup, and only stand-by follows.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "tests/setup/setup_calls.h"
#include "tests/setup/setup_dialog_fixture.h"
#include "tests/support/modal_driver.h"

namespace {

using setup_testing::calls;
using setup_testing::control;
using Lines = std::vector<std::string>;
using SetupDialogKeysTest = setup_testing::SetupDialogTest;
using Kind = setup_testing::SetupKind;

// One key press and the outcome expected from it. When typed is set, focusedId must name a line
// edit, because the test casts the focused widget to one.
struct KeyCase {
    const char* name;
    Kind kind;
    int focusedId;
    const char* typed;  // into the focused edit first; nullptr for a button
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QDialog::DialogCode result;
};

// Return and keypad Enter are expected to accept, Escape to reject. Either way the device may see
// one stand-by call and nothing else, whether the focus is on the run button or in an edit.
TEST_F(SetupDialogKeysTest, EnterAndEscapeCloseTheDialogWithoutSetupAndOnlyStandByFollows) {
    const KeyCase cases[] = {
        {"auto, Return on the focused Setup", Kind::Auto, setup_testing::kRunButton, nullptr,
         Qt::Key_Return, Qt::NoModifier, QDialog::Accepted},
        {"auto, Return in the edit", Kind::Auto, setup_testing::kAddressEdit, "100", Qt::Key_Return,
         Qt::NoModifier, QDialog::Accepted},
        {"auto, keypad Enter in the edit", Kind::Auto, setup_testing::kAddressEdit, "100",
         Qt::Key_Enter, Qt::KeypadModifier, QDialog::Accepted},
        {"auto, Escape in the edit", Kind::Auto, setup_testing::kAddressEdit, "100", Qt::Key_Escape,
         Qt::NoModifier, QDialog::Rejected},
        // Closing is not leaving the edit: no warning.
        {"auto, Escape from an address out of range", Kind::Auto, setup_testing::kAddressEdit,
         "513", Qt::Key_Escape, Qt::NoModifier, QDialog::Rejected},
        {"manual, Return in the address edit", Kind::Manual, setup_testing::kAddressEdit, "300",
         Qt::Key_Return, Qt::NoModifier, QDialog::Accepted},
        {"manual, Return on the focused Setup", Kind::Manual, setup_testing::kRunButton, nullptr,
         Qt::Key_Return, Qt::NoModifier, QDialog::Accepted},
        {"manual, Escape in the fixture edit", Kind::Manual, setup::manual_ids::kFixture, "171",
         Qt::Key_Escape, Qt::NoModifier, QDialog::Rejected},
        {"standard, Return in the address edit", Kind::Standard, setup_testing::kAddressEdit, "5",
         Qt::Key_Return, Qt::NoModifier, QDialog::Accepted},
        {"standard, Return on the focused Save", Kind::Standard, setup_testing::kRunButton, nullptr,
         Qt::Key_Return, Qt::NoModifier, QDialog::Accepted},
    };
    // Each case opens its own dialog, so neither typed text nor focus carries over from the case
    // before.
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<setup::SetupDialog> dialog = openReady(c.kind);
        // The manual cases start with 300 in the address edit, including those that put the focus
        // elsewhere.
        if (c.kind == Kind::Manual) {
            control<QLineEdit>(*dialog, setup_testing::kAddressEdit)->setText("300");
        }
        QWidget* focused = control<QWidget>(*dialog, c.focusedId);
        focused->setFocus(Qt::TabFocusReason);
        if (c.typed != nullptr) {
            auto* edit = static_cast<QLineEdit*>(focused);
            // Selecting first makes the typed text replace what the edit holds; without it, 100
            // would be added to the old text.
            edit->selectAll();
            QTest::keyClicks(edit, c.typed);
        }
        // In place before the key press, so that a modal window opened by the key would show up in
        // seen().
        testing_support::ModalDriver driver;

        QTest::keyClick(focused, c.key, c.modifiers);

        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), c.result);
        EXPECT_TRUE(driver.seen().empty());
        // Destroyed before the calls are read, so that anything sent during destruction is counted
        // as well. openReady() cleared the records, so calls made while opening don't appear here.
        dialog.reset();
        EXPECT_EQ(calls(*device_), Lines{"stand-by"});
    }
}

}  // namespace
