#include "setup/setup_chooser_dialog.h"

#include <QPushButton>

#include "setup/auto_address_setup_dialog.h"
#include "setup/fixture_standard_setup_dialog.h"
#include "setup/manual_address_setup_dialog.h"
#include "setup/setup_ids.h"
#include "ui/control_table.h"

namespace {

constexpr int kDialogWidth = 281;
constexpr int kDialogHeight = 90;

// Stacked manual, auto, standard from the top, but created in tab order: the
// auto setup first, although it is the middle one.
constexpr ui::ControlRow kButtons[] = {
    {ui::ControlKind::Button,
     setup::chooser_ids::kAutoSetup,
     "DMX Address Remote Auto Setup",
     {7, 35, 267, 20}},
    {ui::ControlKind::Button,
     setup::chooser_ids::kManualSetup,
     "DMX Address Remote Manual Setup",
     {7, 7, 267, 20}},
    {ui::ControlKind::Button,
     setup::chooser_ids::kStandardSetup,
     "Standard Setup",
     {7, 63, 267, 20}},
};

}  // namespace

setup::SetupChooserDialog::SetupChooserDialog(dmx::DrivenInterface& interface, QWidget* parent,
                                              ui::TickSourceMaker makeTicks)
    : FixedLayoutDialog(QStringLiteral("Fixture Setup V1.0"), kDialogWidth, kDialogHeight, parent),
      interface_(interface),
      makeTicks_(std::move(makeTicks)) {
    const ui::BuiltControls built = ui::buildControls(*this, kButtons);
    autoSetup_ = built.at<QPushButton>(chooser_ids::kAutoSetup);
    auto* manualSetup = built.at<QPushButton>(chooser_ids::kManualSetup);
    auto* standardSetup = built.at<QPushButton>(chooser_ids::kStandardSetup);
    connect(autoSetup_, &QPushButton::clicked, this,
            &setup::SetupChooserDialog::onAutoSetupClicked);
    connect(manualSetup, &QPushButton::clicked, this,
            &setup::SetupChooserDialog::onManualSetupClicked);
    connect(standardSetup, &QPushButton::clicked, this,
            &setup::SetupChooserDialog::onStandardSetupClicked);
}

bool setup::SetupChooserDialog::initialise() {
    setDialogIcon();
    // Puts the focus on the auto setup explicitly, although the manual setup is the topmost
    // button.
    autoSetup_->setFocus(Qt::TabFocusReason);
    return true;
}

// Each setup dialog lives for one modal run.

void setup::SetupChooserDialog::onManualSetupClicked() {
    setup::ManualAddressSetupDialog dlgManualAddressSetup(interface_, this, makeTicks_);
    dlgManualAddressSetup.exec();
}

void setup::SetupChooserDialog::onAutoSetupClicked() {
    setup::AutoAddressSetupDialog dlgAutoAddressSetup(interface_, this, makeTicks_);
    dlgAutoAddressSetup.exec();
}

void setup::SetupChooserDialog::onStandardSetupClicked() {
    setup::StandardSetupDialog dlgFixtureStandardSetup(interface_, this, makeTicks_);
    dlgFixtureStandardSetup.exec();
}
