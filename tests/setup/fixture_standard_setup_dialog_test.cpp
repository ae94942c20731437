// The standard setup dialog: a form that prepares the blank setup frame when
// created, sends nothing while it is used, and stand-by when it goes.
#include "setup/fixture_standard_setup_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include "tests/setup/setup_calls.h"
#include "tests/setup/setup_dialog_fixture.h"

namespace {

using setup_testing::accessibleName;
using setup_testing::blankOpenSequence;
using setup_testing::calls;
using setup_testing::control;
using Lines = std::vector<std::string>;
using StandardSetupDialogTest = setup_testing::SetupDialogTest;

struct FormControl {
    int id;
    const char* className;
    const char* name;
};

const FormControl kForm[] = {
    {1005, "ui::KillFocusEdit", "DMX Address"},
    {1100, "QScrollBar", "DMX Address"},
    {1006, "QLineEdit", "Channel Mode"},
    {1007, "QLineEdit", "Master / Slave Mode"},
    {1004, "QSlider", "R"},
    {1008, "QLineEdit", "R"},
    {1010, "QSlider", "G"},
    {1011, "QLineEdit", "G"},
    {1013, "QSlider", "B"},
    {1014, "QLineEdit", "B"},
    {1276, "QCheckBox", "Sound Mode"},
    {1277, "QCheckBox", "Pan Inverse"},
    {1278, "QCheckBox", "Tilt Inverse"},
    {1279, "QCheckBox", "Display Inverse"},
    {1280, "QCheckBox", "Lamp On while Power On"},
    {1000, "QPushButton", "Save"},
};

TEST_F(StandardSetupDialogTest, OpensWithEveryOptionVisibleEnabledAndNamedByItsLabel) {
    auto dialog = open<setup::StandardSetupDialog>();
    EXPECT_EQ(calls(*device_), blankOpenSequence());
    EXPECT_EQ(dialog->windowTitle(), "Fixture Standard Setup");
    EXPECT_FALSE(dialog->windowIcon().isNull());
    EXPECT_EQ(ticks_.period().count(), 25);
    for (const FormControl& c : kForm) {
        SCOPED_TRACE(c.id);
        QWidget* widget = control<QWidget>(*dialog, c.id);
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), c.className);
        EXPECT_TRUE(widget->isVisible());
        EXPECT_TRUE(widget->isEnabled());
        EXPECT_EQ(accessibleName(widget), c.name);
    }
    QStringList labels;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        labels << label->text();
    }
    for (const char* row : {"DMX Address:", "Channel Mode:", "Master / Slave Mode:",
                            "White Balance:", "R", "G", "B", "Sound Mode:", "Pan Inverse:",
                            "Tilt Inverse:", "Display Inverse:", "Lamp On while Power On:", "1"}) {
        EXPECT_TRUE(labels.contains(row)) << row;
    }
    auto* bar = control<QScrollBar>(*dialog, 1100);
    EXPECT_EQ(std::pair(bar->minimum(), bar->maximum()), std::pair(0, 511));
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(control<QLineEdit>(*dialog, 1005)->text(), "");
    EXPECT_EQ(control<QSlider>(*dialog, 1004)->tickPosition(), QSlider::NoTicks);
    EXPECT_FALSE(control<QPushButton>(*dialog, 1000)->isDefault());
}

TEST_F(StandardSetupDialogTest, AWholeRunIsFourZeroPagesOneModeCommandAndStandByAtTheEnd) {
    auto dialog = open<setup::StandardSetupDialog>();
    for (int id : {1005, 1006, 1007, 1008, 1011, 1014}) {
        auto* edit = control<QLineEdit>(*dialog, id);
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, "42");
    }
    for (int id = 1276; id <= 1280; ++id) {
        QTest::mouseClick(control<QCheckBox>(*dialog, id), Qt::LeftButton);
        EXPECT_TRUE(control<QCheckBox>(*dialog, id)->isChecked());
    }
    for (int id : {1004, 1010, 1013}) {
        control<QSlider>(*dialog, id)->triggerAction(QAbstractSlider::SliderPageStepAdd);
    }
    QTest::mouseClick(control<QPushButton>(*dialog, 1000), Qt::LeftButton);
    tick(10);
    // Neither half of a white-balance row follows the other; typing leaves the
    // address scroll bar alone.
    EXPECT_EQ(control<QLineEdit>(*dialog, 1008)->text(), "42");
    EXPECT_EQ(control<QScrollBar>(*dialog, 1100)->value(), 0);
    control<QScrollBar>(*dialog, 1100)->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(control<QLineEdit>(*dialog, 1005)->text(), "11");
    EXPECT_TRUE(dialog->isVisible());

    dialog.reset();
    Lines expected = blankOpenSequence();
    expected.push_back("stand-by");
    EXPECT_EQ(calls(*device_), expected);
    EXPECT_TRUE(device_->frames().empty());
}

}  // namespace
