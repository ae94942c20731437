// The setup chooser: its three buttons, and each setup dialog run from it, with
// what reaches the interface around the run.
#include "setup/setup_chooser_dialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "setup/setup_dialog.h"
#include "tests/setup/setup_calls.h"
#include "tests/setup/setup_dialog_fixture.h"
#include "tests/support/modal_driver.h"

namespace {

using setup_testing::accessibleName;
using setup_testing::blankOpenSequence;
using setup_testing::control;
using testing_support::ModalDriver;
using Lines = std::vector<std::string>;

// Holds a shown, active chooser on an open interface, so a test can click its buttons and read
// from device_ what was sent.
class SetupChooserDialogTest : public setup_testing::InterfaceTest {
protected:
    void SetUp() override {
        // InterfaceTest is only an alias; the class behind it is OpenInterfaceTest, a name a
        // derived class finds without its namespace. The interface has to be open before the
        // chooser is built on it.
        OpenInterfaceTest::SetUp();
        chooser_ = std::make_unique<setup::SetupChooserDialog>(interface_);
        chooser_->show();
        // QApplication::focusWidget() answers only for the active window, so the focus check needs
        // this.
        QApplication::setActiveWindow(chooser_.get());
    }
    void TearDown() override {
        // The chooser was given interface_, so it goes before the base closes that interface and
        // empties the bus.
        chooser_.reset();
        OpenInterfaceTest::TearDown();
    }
    QPushButton* button(int id) { return control<QPushButton>(*chooser_, id); }

    std::unique_ptr<setup::SetupChooserDialog> chooser_;
};

TEST_F(SetupChooserDialogTest,
       StacksManualAutoAndStandardSetupWithTheTabOrderAndFocusStartingOnAuto) {
    EXPECT_EQ(chooser_->windowTitle(), "Fixture Setup V1.0");
    EXPECT_FALSE(chooser_->windowIcon().isNull());
    EXPECT_EQ(button(setup::chooser_ids::kManualSetup)->text(), "DMX Address Remote Manual Setup");
    EXPECT_EQ(button(setup::chooser_ids::kAutoSetup)->text(), "DMX Address Remote Auto Setup");
    EXPECT_EQ(button(setup::chooser_ids::kStandardSetup)->text(), "Standard Setup");
    EXPECT_LT(button(setup::chooser_ids::kManualSetup)->y(),
              button(setup::chooser_ids::kAutoSetup)->y());
    EXPECT_LT(button(setup::chooser_ids::kAutoSetup)->y(),
              button(setup::chooser_ids::kStandardSetup)->y());
    // Tab order differs from the order on screen: the buttons stack as manual, auto, standard, but
    // Tab goes from auto to manual to standard.
    EXPECT_EQ(button(setup::chooser_ids::kAutoSetup)->nextInFocusChain(),
              button(setup::chooser_ids::kManualSetup));
    EXPECT_EQ(button(setup::chooser_ids::kManualSetup)->nextInFocusChain(),
              button(setup::chooser_ids::kStandardSetup));
    EXPECT_EQ(QApplication::focusWidget(), button(setup::chooser_ids::kAutoSetup));
    for (int id : {setup::chooser_ids::kAutoSetup, setup::chooser_ids::kManualSetup,
                   setup::chooser_ids::kStandardSetup}) {
        EXPECT_EQ(accessibleName(button(id)), button(id)->text());
    }
    EXPECT_EQ(chooser_->findChildren<QPushButton*>().size(), 3);
    EXPECT_TRUE(device_->sentReports().empty());
}

// One click on the chooser: the dialog it must bring up, and the reports due before that dialog is
// visible. An empty list means that opening it sends nothing.
struct RunCase {
    int button;
    const char* dialogClass;
    const char* caption;
    Lines sentBeforeTheWindowShows;
};

TEST_F(SetupChooserDialogTest, EachButtonRunsANewSetupDialogModallyAndStandByFollowsItsClose) {
    const RunCase cases[] = {
        {setup::chooser_ids::kManualSetup, "setup::ManualAddressSetupDialog",
         "DMX Address Manual Remote Setup V1.0", blankOpenSequence()},
        {setup::chooser_ids::kAutoSetup,
         "setup::AutoAddressSetupDialog",
         "DMX Address Auto Remote Setup V1.0",
         {}},
        {setup::chooser_ids::kStandardSetup, "setup::StandardSetupDialog", "Fixture Standard Setup",
         blankOpenSequence()},
        // A new dialog each time: the blank frame again, nothing kept.
        {setup::chooser_ids::kManualSetup, "setup::ManualAddressSetupDialog",
         "DMX Address Manual Remote Setup V1.0", blankOpenSequence()},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.dialogClass);
        // Drops the stand-by of the case before, which would otherwise stand first in this one's
        // list.
        device_->clearRecords();
        bool setupWindowShownAtASend = false;
        // Looks at the visible windows on each report. The flag is only ever or-ed, so a single
        // report sent with a setup dialog on screen is enough to fail the case. The lambda refers
        // to locals of this loop pass and must be removed before the pass ends.
        device_->setReportObserver([&](std::span<const std::uint8_t>) {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                setupWindowShownAtASend |=
                    window->isVisible() && qobject_cast<setup::SetupDialog*>(window) != nullptr;
            }
        });
        ModalDriver driver;
        // The step is queued before the click, because the click does not return until the modal
        // dialog has closed.
        driver.then([&](QWidget* dialog) {
            // Only the opening reports must precede the window; ticks and the closing stand-by may
            // come while it is visible.
            device_->setReportObserver(nullptr);
            // Its own timer may have ticked a start before this step.
            EXPECT_EQ(setup_testing::callsBesidesStarts(*device_), c.sentBeforeTheWindowShows);
            EXPECT_EQ(dialog->parentWidget(), chooser_.get());
            EXPECT_TRUE(dialog->isModal());
            EXPECT_TRUE(chooser_->isVisible());
            testing_support::closeDialog(dialog);
        });
        QTest::mouseClick(button(c.button), Qt::LeftButton);
        // Removes the observer also when no dialog came up and the step never ran.
        device_->setReportObserver(nullptr);

        // Stops the test here if nothing was seen, since the next lines read the first entry.
        ASSERT_EQ(driver.seen().size(), 1U);
        EXPECT_EQ(driver.seen()[0].className, c.dialogClass);
        EXPECT_EQ(driver.seen()[0].title, c.caption);
        EXPECT_EQ(driver.unexpected(), 0U);
        EXPECT_FALSE(setupWindowShownAtASend);
        // For the auto setup this gives just "stand-by"; for the others, the blank opening and
        // then "stand-by".
        Lines expected = c.sentBeforeTheWindowShows;
        expected.push_back("stand-by");
        EXPECT_EQ(setup_testing::callsBesidesStarts(*device_), expected);
        // The dialog had the chooser as its parent, so one that was closed but not deleted would
        // still be found here.
        EXPECT_EQ(chooser_->findChildren<setup::SetupDialog*>().size(), 0);
    }
}

}  // namespace
