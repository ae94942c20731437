/*
 * Gives the setup chooser its title and size, and sets the icon when the dialog initialises.
 */
#include "setup/address_remote_setup_dialog.h"

namespace {
constexpr int kWidthDu = 281;
constexpr int kHeightDu = 90;
}  // namespace

CAddressRemoteSetup::CAddressRemoteSetup(QWidget* parent)
    : TemplateDialog(QStringLiteral("Fixture Setup V1.0"), kWidthDu, kHeightDu, parent) {}

bool CAddressRemoteSetup::OnInitDialog() {
    setDialogIcon();
    return true;
}
