#include "setup/fixture_standard_setup_dialog.h"

#include <chrono>

#include "dmx/universe.h"
#include "setup/setup_frames.h"
#include "setup/setup_ids.h"
#include "ui/controls.h"
#include "ui/kill_focus_edit.h"

namespace {

constexpr int kWidthDu = 432;
constexpr int kHeightDu = 166;
constexpr std::chrono::milliseconds kTickPeriod(25);

// Rows of the form, in dialog units.
constexpr int kFirstRowY = 18;
constexpr int kRowHeight = 17;
constexpr int kLeftLabelX = 16;
constexpr int kLeftLabelWidth = 84;
constexpr int kLeftControlX = 104;
constexpr int kEditWidth = 60;
constexpr int kEditHeight = 12;
constexpr int kLabelHeight = 8;
constexpr int kLabelOffsetY = 2;
constexpr int kColourLabelWidth = 8;
constexpr int kColourSliderX = kLeftControlX + 10;
constexpr int kColourSliderWidth = 70;
constexpr int kColourEditX = kColourSliderX + kColourSliderWidth + 4;
constexpr int kColourEditWidth = 28;
constexpr int kRightLabelX = 232;
constexpr int kRightLabelWidth = 150;
constexpr int kCheckBoxX = 400;
constexpr int kCheckBoxWidth = 8;
constexpr int kCheckBoxHeight = 10;
constexpr int kWhiteBalanceRow = 3;

constexpr int rowY(int row) {
    return kFirstRowY + row * kRowHeight;
}

const QString kAddressName = QStringLiteral("DMX Address");

// The labels name the rows' controls: an accessible name is the label's
// caption without its colon.
QString nameFromLabel(const QString& caption) {
    QString name = caption;
    if (name.endsWith(QLatin1Char(':'))) {
        name.chop(1);
    }
    return name;
}

}  // namespace

setup::StandardSetupDialog::StandardSetupDialog(QWidget* parent,
                                                const ui::TickSourceMaker& makeTicks)
    : SetupDialog(QStringLiteral("Fixture Standard Setup"), kWidthDu, kHeightDu, kTickPeriod,
                  setup::SetupSession::Opening::BlankFrame, parent, makeTicks) {
    ui::addGroupBox(*this, {}, {7, 4, 418, 122});
    ui::addLabel(*this, QStringLiteral("DMX Address:"),
                 {kLeftLabelX, rowY(0) + kLabelOffsetY, kLeftLabelWidth, kLabelHeight});
    ui::KillFocusEdit* address = ui::addKillFocusEdit(
        *this, standard_ids::kAddress, {kLeftControlX, rowY(0), kEditWidth, kEditHeight},
        kAddressName, ui::EditKind::Digits);
    addOptionEdits();
    addWhiteBalance();
    addOptionCheckBoxes();
    ui::addLabel(*this, QStringLiteral("1"), {7, 137, 8, kLabelHeight});
    QScrollBar* addressBar = ui::addScrollBar(*this, standard_ids::kAddressBar, Qt::Horizontal,
                                              {16, 136, 300, 10}, kAddressName);
    ui::addButton(*this, standard_ids::kSave, QStringLiteral("Save"), {375, 144, 50, 14})
        ->setAutoDefault(false);

    // No check on focus loss: nothing reads the field.
    addressPair_ = new setup::EntryPairControls(address, addressBar, setup::kHighestAddress, this);
}

void setup::StandardSetupDialog::addOptionEdits() {
    const struct {
        int id;
        const char* caption;
    } rows[] = {{standard_ids::kChannelMode, "Channel Mode:"},
                {standard_ids::kMasterSlaveMode, "Master / Slave Mode:"}};
    int row = 1;
    for (const auto& option : rows) {
        const QString caption = QString::fromLatin1(option.caption);
        ui::addLabel(*this, caption,
                     {kLeftLabelX, rowY(row) + kLabelOffsetY, kLeftLabelWidth, kLabelHeight});
        ui::addEdit(*this, option.id, {kLeftControlX, rowY(row), kEditWidth, kEditHeight},
                    nameFromLabel(caption), ui::EditKind::Digits);
        ++row;
    }
}

// A trackbar and an edit per colour, not linked to each other.
void setup::StandardSetupDialog::addWhiteBalance() {
    ui::addLabel(
        *this, QStringLiteral("White Balance:"),
        {kLeftLabelX, rowY(kWhiteBalanceRow) + kLabelOffsetY, kLeftLabelWidth, kLabelHeight});
    const struct {
        int sliderId;
        int editId;
        const char* caption;
    } colours[] = {{standard_ids::kRedSlider, standard_ids::kRed, "R"},
                   {standard_ids::kGreenSlider, standard_ids::kGreen, "G"},
                   {standard_ids::kBlueSlider, standard_ids::kBlue, "B"}};
    int row = kWhiteBalanceRow;
    for (const auto& colour : colours) {
        const QString caption = QString::fromLatin1(colour.caption);
        ui::addLabel(*this, caption,
                     {kLeftControlX, rowY(row) + kLabelOffsetY, kColourLabelWidth, kLabelHeight});
        ui::addSlider(*this, colour.sliderId, Qt::Horizontal,
                      {kColourSliderX, rowY(row), kColourSliderWidth, kEditHeight}, caption);
        ui::addEdit(*this, colour.editId, {kColourEditX, rowY(row), kColourEditWidth, kEditHeight},
                    caption, ui::EditKind::Digits);
        ++row;
    }
}

// The check boxes are too narrow for a caption of their own; the label to
// their left names them.
void setup::StandardSetupDialog::addOptionCheckBoxes() {
    const char* const captions[] = {"Sound Mode:", "Pan Inverse:", "Tilt Inverse:",
                                    "Display Inverse:", "Lamp On while Power On:"};
    int row = 0;
    for (const char* text : captions) {
        const QString caption = QString::fromLatin1(text);
        ui::addLabel(*this, caption,
                     {kRightLabelX, rowY(row) + kLabelOffsetY, kRightLabelWidth, kLabelHeight});
        ui::addCheckBox(*this, standard_ids::kSoundMode + row, {},
                        {kCheckBoxX, rowY(row), kCheckBoxWidth, kCheckBoxHeight},
                        nameFromLabel(caption));
        ++row;
    }
}

bool setup::StandardSetupDialog::initialise() {
    setDialogIcon();
    startTicks();
    addressPair_->setRange();
    return true;
}
