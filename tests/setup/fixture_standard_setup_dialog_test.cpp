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

#include "setup/setup_ids.h"
#include "tests/setup/setup_calls.h"
#include "tests/setup/setup_dialog_fixture.h"

namespace {

using setup_testing::accessibleName;
using setup_testing::blankOpenSequence;
using setup_testing::calls;
using setup_testing::control;
using Lines = std::vector<std::string>;
using StandardSetupDialogTest = setup_testing::SetupDialogTest;
namespace ids = setup::standard_ids;

// One row pairs a control id with the exact class and accessible name expected of it. className is
// compared with the meta-object's name, so it carries the namespace, and a control changed to a
// subclass with its own meta-object would no longer match.
struct FormControl {
    int id;
    const char* className;
    const char* name;
};

const FormControl kForm[] = {
    {ids::kAddress, "ui::FocusLossEdit", "DMX Address"},
    {ids::kAddressBar, "QScrollBar", "DMX Address"},
    {ids::kChannelMode, "QLineEdit", "Channel Mode"},
    {ids::kMasterSlaveMode, "QLineEdit", "Master / Slave Mode"},
    {ids::kRedSlider, "QSlider", "R"},
    {ids::kRed, "QLineEdit", "R"},
    {ids::kGreenSlider, "QSlider", "G"},
    {ids::kGreen, "QLineEdit", "G"},
    {ids::kBlueSlider, "QSlider", "B"},
    {ids::kBlue, "QLineEdit", "B"},
    {ids::kSoundMode, "QCheckBox", "Sound Mode"},
    {ids::kPanInverse, "QCheckBox", "Pan Inverse"},
    {ids::kTiltInverse, "QCheckBox", "Tilt Inverse"},
    {ids::kDisplayInverse, "QCheckBox", "Display Inverse"},
    {ids::kLampOnWithPower, "QCheckBox", "Lamp On while Power On"},
    {ids::kSave, "QPushButton", "Save"},
};

// The calls are compared before a tick is run, so the expected list is only the blank pages and
// the mode command.
TEST_F(StandardSetupDialogTest, OpensWithEveryOptionVisibleEnabledAndNamedByItsLabel) {
    auto dialog = open<setup::StandardSetupDialog>();
    EXPECT_EQ(calls(*device_), blankOpenSequence());
    EXPECT_EQ(dialog->windowTitle(), "Fixture Standard Setup");
    EXPECT_FALSE(dialog->windowIcon().isNull());
    EXPECT_EQ(ticks_.period().count(), 25);
    for (const FormControl& c : kForm) {
        SCOPED_TRACE(c.id);
        QWidget* widget = control<QWidget>(*dialog, c.id);
        // ASSERT rather than EXPECT, because the checks below dereference the widget.
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), c.className);
        EXPECT_TRUE(widget->isVisible());
        EXPECT_TRUE(widget->isEnabled());
        EXPECT_EQ(accessibleName(widget), c.name);
    }
    QStringList labels;
    // The labels are gathered by text, so this part checks that a label exists but not where it
    // stands or which control it belongs to.
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        labels << label->text();
    }
    for (const char* row : {"DMX Address:", "Channel Mode:", "Master / Slave Mode:",
                            "White Balance:", "R", "G", "B", "Sound Mode:", "Pan Inverse:",
                            "Tilt Inverse:", "Display Inverse:", "Lamp On while Power On:", "1"}) {
        EXPECT_TRUE(labels.contains(row)) << row;
    }
    auto* bar = control<QScrollBar>(*dialog, ids::kAddressBar);
    // The bar counts from 0 while addresses count from 1, so 0 to 511 stands for addresses 1 to
    // 512. The edit still opens empty: position 0 is not shown as address 1 until the bar is
    // moved.
    EXPECT_EQ(std::pair(bar->minimum(), bar->maximum()), std::pair(0, 511));
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(control<QLineEdit>(*dialog, ids::kAddress)->text(), "");
    EXPECT_EQ(control<QSlider>(*dialog, ids::kRedSlider)->tickPosition(), QSlider::NoTicks);
    EXPECT_FALSE(control<QPushButton>(*dialog, ids::kSave)->isDefault());
}

// Every kind of control is used once and ten ticks pass, yet the record must hold just the opening
// sequence and the closing stand-by. A report sent by an edit, a box, a slider, Save or a tick
// would show up as an extra line.
TEST_F(StandardSetupDialogTest, AWholeRunIsFourZeroPagesOneModeCommandAndStandByAtTheEnd) {
    auto dialog = open<setup::StandardSetupDialog>();
    for (int id : {ids::kAddress, ids::kChannelMode, ids::kMasterSlaveMode, ids::kRed, ids::kGreen,
                   ids::kBlue}) {
        auto* edit = control<QLineEdit>(*dialog, id);
        // Moving the focus on also makes the previous edit lose it, so whatever an edit does on
        // being left is part of the run.
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, "42");
    }
    for (int id : {ids::kSoundMode, ids::kPanInverse, ids::kTiltInverse, ids::kDisplayInverse,
                   ids::kLampOnWithPower}) {
        QTest::mouseClick(control<QCheckBox>(*dialog, id), Qt::LeftButton);
        EXPECT_TRUE(control<QCheckBox>(*dialog, id)->isChecked());
    }
    // The sliders move after the edits were filled with 42, so a slider that wrote into its edit
    // would replace that text in the check below.
    for (int id : {ids::kRedSlider, ids::kGreenSlider, ids::kBlueSlider}) {
        control<QSlider>(*dialog, id)->triggerAction(QAbstractSlider::SliderPageStepAdd);
    }
    QTest::mouseClick(control<QPushButton>(*dialog, ids::kSave), Qt::LeftButton);
    tick(10);
    // Neither half of a white-balance row follows the other; typing leaves the
    // address scroll bar alone.
    EXPECT_EQ(control<QLineEdit>(*dialog, ids::kRed)->text(), "42");
    EXPECT_EQ(control<QScrollBar>(*dialog, ids::kAddressBar)->value(), 0);
    // A page step takes the bar from 0 to 10, which shows as address 11. It replaces the typed 42,
    // so the link runs from the bar to the edit only.
    control<QScrollBar>(*dialog, ids::kAddressBar)
        ->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(control<QLineEdit>(*dialog, ids::kAddress)->text(), "11");
    EXPECT_TRUE(dialog->isVisible());

    // Stand-by is sent when the dialog is destroyed, so the dialog has to go before the calls are
    // read.
    dialog.reset();
    Lines expected = blankOpenSequence();
    expected.push_back("stand-by");
    EXPECT_EQ(calls(*device_), expected);
    EXPECT_TRUE(device_->frames().empty());
}

}  // namespace
