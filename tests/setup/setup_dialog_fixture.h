#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <memory>

#include "setup/setup_dialog.h"
#include "setup/setup_ids.h"
#include "tests/setup/setup_logic_fixture.h"
#include "tests/support/test_ticks.h"
#include "tests/support/widget_lookup.h"
#include "ui/fixed_layout_dialog.h"

namespace setup_testing {

using testing_support::accessibleName;
using testing_support::control;

// The user types `text` over the edit's text and leaves it with Tab.
inline void typeAndLeave(QLineEdit* edit, const QString& text) {
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

enum class SetupKind { Auto, Manual, Standard };

// The ids every setup dialog gives its run button (Setup or Save), its address
// edit and the address edit's scroll bar.
inline constexpr int kRunButton = setup::manual_ids::kSetup;
inline constexpr int kAddressEdit = setup::manual_ids::kAddress;
inline constexpr int kAddressBar = setup::manual_ids::kAddressBar;
static_assert(kRunButton == setup::auto_ids::kSetup && kRunButton == setup::standard_ids::kSave);
static_assert(kAddressEdit == setup::auto_ids::kFirstAddress &&
              kAddressEdit == setup::standard_ids::kAddress);
static_assert(kAddressBar == setup::auto_ids::kFirstAddressBar &&
              kAddressBar == setup::standard_ids::kAddressBar);

// A setup dialog as the user gets it: shown and active, so focus moves as it
// would. Its ticks come when the test fires them.
class SetupDialogTest : public InterfaceTest {
protected:
    template <typename Dialog>
    std::unique_ptr<Dialog> open() {
        auto dialog = std::make_unique<Dialog>(interface_, nullptr, ticks_.maker());
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        EXPECT_TRUE(ticks_.running());
        return dialog;
    }

    // Ticks of the dialog opened last; returns those that reached it.
    int tick(int times = 1) { return ticks_.fire(times); }

    // Opened and ready for the user: the manual setup past its waiting phase.
    // Nothing sent so far is kept in the records.
    std::unique_ptr<setup::SetupDialog> openReady(SetupKind kind);

    testing_support::TestTicks ticks_;
};

}  // namespace setup_testing
