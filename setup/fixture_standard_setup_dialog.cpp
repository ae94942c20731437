#include "setup/fixture_standard_setup_dialog.h"

#include <chrono>

#include "dmx/universe.h"
#include "setup/setup_frames.h"
#include "setup/setup_ids.h"
#include "ui/control_table.h"
#include "ui/focus_loss_edit.h"

namespace {

constexpr int kDialogWidth = 432;
constexpr int kDialogHeight = 166;
// The base class needs a period for its tick source; onTick is empty here, so the value has no
// effect on what is sent.
constexpr std::chrono::milliseconds kTickPeriod(25);

// Rows of the form, in dialog units.
constexpr int kFirstRowY = 18;
// Edits are 12 high, so a row leaves a gap of 5 below each of them.
constexpr int kRowHeight = 17;
constexpr int kLeftLabelX = 16;
constexpr int kLeftLabelWidth = 84;
constexpr int kLeftControlX = 104;
constexpr int kEditWidth = 60;
constexpr int kEditHeight = 12;
constexpr int kLabelHeight = 8;
// Centres an 8-unit label against a 12-unit edit: (12 - 8) / 2 = 2.
constexpr int kLabelOffsetY = 2;
constexpr int kColourLabelWidth = 8;
constexpr int kColourSliderX = kLeftControlX + 10;
constexpr int kColourSliderWidth = 70;
// Works out as 104 + 10 + 70 + 4 = 188. With its width of 28 the edit ends at 216, short of the
// right-hand labels at 232; widening the slider uses up that gap.
constexpr int kColourEditX = kColourSliderX + kColourSliderWidth + 4;
constexpr int kColourEditWidth = 28;
constexpr int kRightLabelX = 232;
constexpr int kRightLabelWidth = 150;
constexpr int kCheckBoxX = 400;
constexpr int kCheckBoxWidth = 8;
constexpr int kCheckBoxHeight = 10;
// The white balance takes this row and the two below it. The last, row 5, starts at 103 and its
// controls end at 115, inside the group box, which ends at 126.
constexpr int kWhiteBalanceRow = 3;

// Rows count from 0 and both columns share them, so a left and a right option with the same row
// line up. Row 3 gives 18 + 3 * 17 = 69.
constexpr int rowY(int row) {
    return kFirstRowY + row * kRowHeight;
}

using ui::ControlKind;
namespace ids = setup::standard_ids;

constexpr ui::ControlRow leftLabel(const char* caption, int row) {
    return {ControlKind::Label,
            ui::kNoId,
            caption,
            {kLeftLabelX, rowY(row) + kLabelOffsetY, kLeftLabelWidth, kLabelHeight}};
}

// The kind is a parameter because the address needs a CheckedDigitsEdit: the constructor looks it
// up as a KillFocusEdit to pair it with the scroll bar. The caption stays empty and the name goes
// in the last field.
constexpr ui::ControlRow optionEdit(ControlKind kind, int id, const char* name, int row) {
    return {kind, id, "", {kLeftControlX, rowY(row), kEditWidth, kEditHeight}, name};
}

// A trackbar and an edit per colour, not linked to each other.
constexpr ui::ControlRow colourLabel(const char* caption, int row) {
    return {ControlKind::Label,
            ui::kNoId,
            caption,
            {kLeftControlX, rowY(row) + kLabelOffsetY, kColourLabelWidth, kLabelHeight}};
}

// Takes the edits' height so that the slider and the edit beside it fill the same band of the row.
constexpr ui::ControlRow colourSlider(int id, const char* name, int row) {
    return {ControlKind::HorizontalSlider,
            id,
            "",
            {kColourSliderX, rowY(row), kColourSliderWidth, kEditHeight},
            name};
}

constexpr ui::ControlRow colourEdit(int id, const char* name, int row) {
    return {ControlKind::DigitsEdit,
            id,
            "",
            {kColourEditX, rowY(row), kColourEditWidth, kEditHeight},
            name};
}

// Ends at 232 + 150 = 382, which leaves 18 units before the check boxes at 400.
constexpr ui::ControlRow rightLabel(const char* caption, int row) {
    return {ControlKind::Label,
            ui::kNoId,
            caption,
            {kRightLabelX, rowY(row) + kLabelOffsetY, kRightLabelWidth, kLabelHeight}};
}

// The check boxes are too narrow for a caption of their own; the label to
// their left names them.
constexpr ui::ControlRow optionCheckBox(int id, const char* name, int row) {
    return {ControlKind::CheckBox,
            id,
            "",
            {kCheckBoxX, rowY(row), kCheckBoxWidth, kCheckBoxHeight},
            name};
}

// Red shares its row with the "White Balance:" label, which sits in the label column while the
// colour letters start in the control column.
constexpr int kRedRow = kWhiteBalanceRow;
constexpr int kGreenRow = kWhiteBalanceRow + 1;
constexpr int kBlueRow = kWhiteBalanceRow + 2;

// In creation order, which is also the tab order. A control without text of
// its own is named by the label before it, without the colon.
constexpr ui::ControlRow kControls[] = {
    {ControlKind::GroupBox, ui::kNoId, "", {7, 4, 418, 122}},
    leftLabel("DMX Address:", 0),
    optionEdit(ControlKind::CheckedDigitsEdit, ids::kAddress, "DMX Address", 0),
    leftLabel("Channel Mode:", 1),
    optionEdit(ControlKind::DigitsEdit, ids::kChannelMode, "Channel Mode", 1),
    leftLabel("Master / Slave Mode:", 2),
    optionEdit(ControlKind::DigitsEdit, ids::kMasterSlaveMode, "Master / Slave Mode", 2),
    leftLabel("White Balance:", kWhiteBalanceRow),
    colourLabel("R", kRedRow),
    colourSlider(ids::kRedSlider, "R", kRedRow),
    colourEdit(ids::kRed, "R", kRedRow),
    colourLabel("G", kGreenRow),
    colourSlider(ids::kGreenSlider, "G", kGreenRow),
    colourEdit(ids::kGreen, "G", kGreenRow),
    colourLabel("B", kBlueRow),
    colourSlider(ids::kBlueSlider, "B", kBlueRow),
    colourEdit(ids::kBlue, "B", kBlueRow),
    rightLabel("Sound Mode:", 0),
    optionCheckBox(ids::kSoundMode, "Sound Mode", 0),
    rightLabel("Pan Inverse:", 1),
    optionCheckBox(ids::kPanInverse, "Pan Inverse", 1),
    rightLabel("Tilt Inverse:", 2),
    optionCheckBox(ids::kTiltInverse, "Tilt Inverse", 2),
    rightLabel("Display Inverse:", 3),
    optionCheckBox(ids::kDisplayInverse, "Display Inverse", 3),
    rightLabel("Lamp On while Power On:", 4),
    optionCheckBox(ids::kLampOnWithPower, "Lamp On while Power On", 4),
    {ControlKind::Label, ui::kNoId, "1", {7, 137, 8, kLabelHeight}},
    {ControlKind::HorizontalScrollBar, ids::kAddressBar, "", {16, 136, 300, 10}, "DMX Address"},
    {ControlKind::Button, ids::kSave, "Save", {375, 144, 50, 14}},
};

}  // namespace

setup::StandardSetupDialog::StandardSetupDialog(dmx::DrivenInterface& interface, QWidget* parent,
                                                const ui::TickSourceMaker& makeTicks)
    : SetupDialog(interface, QStringLiteral("Fixture Standard Setup"), kDialogWidth, kDialogHeight,
                  kTickPeriod, setup::SetupSession::Opening::BlankFrame, parent, makeTicks) {
    const ui::BuiltControls built = ui::buildControls(*this, kControls);
    built.at<QPushButton>(ids::kSave)->setAutoDefault(false);

    // No check on focus loss: nothing reads the field.
    addressPair_ = new setup::EntryPairControls(built.at<ui::FocusLossEdit>(ids::kAddress),
                                                built.at<QScrollBar>(ids::kAddressBar),
                                                setup::kHighestAddress, this);
}

// The pair has no range until setRange is called here; the constructor only connects it to its
// controls.
bool setup::StandardSetupDialog::initialise() {
    setDialogIcon();
    startTicks();
    addressPair_->setRange();
    return true;
}
