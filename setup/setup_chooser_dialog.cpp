#include "setup/setup_chooser_dialog.h"

#include "setup/auto_address_setup_dialog.h"
#include "setup/fixture_standard_setup_dialog.h"
#include "setup/manual_address_setup_dialog.h"
#include "setup/setup_ids.h"
#include "ui/controls.h"

namespace {

constexpr int kWidthDu = 281;
constexpr int kHeightDu = 90;

// Stacked manual, auto, standard from the top.
constexpr ui::DialogRect kTopButton{7, 7, 267, 20};
constexpr ui::DialogRect kMiddleButton{7, 35, 267, 20};
constexpr ui::DialogRect kBottomButton{7, 63, 267, 20};

}  // namespace

setup::SetupChooserDialog::SetupChooserDialog(QWidget* parent, ui::TickSourceMaker makeTicks)
    : TemplateDialog(QStringLiteral("Fixture Setup V1.0"), kWidthDu, kHeightDu, parent),
      makeTicks_(std::move(makeTicks)) {
    // Created in tab order: the auto setup first, although it is the middle one.
    autoSetup_ = ui::addButton(*this, chooser_ids::kAutoSetup,
                               QStringLiteral("DMX Address Remote Auto Setup"), kMiddleButton);
    QPushButton* manualSetup =
        ui::addButton(*this, chooser_ids::kManualSetup,
                      QStringLiteral("DMX Address Remote Manual Setup"), kTopButton);
    QPushButton* standardSetup = ui::addButton(*this, chooser_ids::kStandardSetup,
                                               QStringLiteral("Standard Setup"), kBottomButton);
    connect(autoSetup_, &QPushButton::clicked, this,
            &setup::SetupChooserDialog::onAutoSetupClicked);
    connect(manualSetup, &QPushButton::clicked, this,
            &setup::SetupChooserDialog::onManualSetupClicked);
    connect(standardSetup, &QPushButton::clicked, this,
            &setup::SetupChooserDialog::onStandardSetupClicked);
}

bool setup::SetupChooserDialog::initialise() {
    setDialogIcon();
    autoSetup_->setFocus(Qt::TabFocusReason);
    return true;
}

// Each setup dialog lives for one modal run.

void setup::SetupChooserDialog::onManualSetupClicked() {
    setup::ManualAddressSetupDialog dlgManualAddressSetup(this, makeTicks_);
    dlgManualAddressSetup.exec();
}

void setup::SetupChooserDialog::onAutoSetupClicked() {
    setup::AutoAddressSetupDialog dlgAutoAddressSetup(this, makeTicks_);
    dlgAutoAddressSetup.exec();
}

void setup::SetupChooserDialog::onStandardSetupClicked() {
    setup::StandardSetupDialog dlgFixtureStandardSetup(this, makeTicks_);
    dlgFixtureStandardSetup.exec();
}
