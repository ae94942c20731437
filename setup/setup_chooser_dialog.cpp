#include "setup/setup_chooser_dialog.h"

#include "setup/auto_address_setup_dialog.h"
#include "setup/fixture_standard_setup_dialog.h"
#include "setup/manual_address_setup_dialog.h"
#include "ui/controls.h"

namespace {

constexpr int kWidthDu = 281;
constexpr int kHeightDu = 90;

constexpr int IDC_AUTO_SETUP = 1000;
constexpr int IDC_MANUAL_SETUP = 1001;
constexpr int IDC_STANDARD_SETUP = 1002;

// Stacked manual, auto, standard from the top.
constexpr ui::DialogRect kTopButton{7, 7, 267, 20};
constexpr ui::DialogRect kMiddleButton{7, 35, 267, 20};
constexpr ui::DialogRect kBottomButton{7, 63, 267, 20};

}  // namespace

CAddressRemoteSetup::CAddressRemoteSetup(QWidget* parent)
    : TemplateDialog(QStringLiteral("Fixture Setup V1.0"), kWidthDu, kHeightDu, parent) {
    // Created in tab order: the auto setup first, although it is the middle one.
    m_autoSetup = ui::addButton(*this, IDC_AUTO_SETUP,
                                QStringLiteral("DMX Address Remote Auto Setup"), kMiddleButton);
    QPushButton* manualSetup = ui::addButton(
        *this, IDC_MANUAL_SETUP, QStringLiteral("DMX Address Remote Manual Setup"), kTopButton);
    QPushButton* standardSetup =
        ui::addButton(*this, IDC_STANDARD_SETUP, QStringLiteral("Standard Setup"), kBottomButton);
    connect(m_autoSetup, &QPushButton::clicked, this, &CAddressRemoteSetup::OnAutoSetup);
    connect(manualSetup, &QPushButton::clicked, this, &CAddressRemoteSetup::OnManualSetup);
    connect(standardSetup, &QPushButton::clicked, this, &CAddressRemoteSetup::OnStandardSetup);
}

bool CAddressRemoteSetup::OnInitDialog() {
    setDialogIcon();
    m_autoSetup->setFocus(Qt::TabFocusReason);
    return true;
}

// Each setup dialog lives for one modal run.

void CAddressRemoteSetup::OnManualSetup() {
    CManualAddressSetup dlgManualAddressSetup(this);
    dlgManualAddressSetup.exec();
}

void CAddressRemoteSetup::OnAutoSetup() {
    CAutoAddressSetup dlgAutoAddressSetup(this);
    dlgAutoAddressSetup.exec();
}

void CAddressRemoteSetup::OnStandardSetup() {
    CFixtureStandardSetup dlgFixtureStandardSetup(this);
    dlgFixtureStandardSetup.exec();
}
