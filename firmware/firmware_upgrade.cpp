#include "firmware/firmware_upgrade.h"

namespace {
constexpr int kWidthDu = 319;
constexpr int kHeightDu = 68;
}  // namespace

CFirmwareUpgrade::CFirmwareUpgrade(QWidget* parent)
    : TemplateDialog(QStringLiteral("Firmware Upgrade V1.0"), kWidthDu, kHeightDu, parent) {}

bool CFirmwareUpgrade::OnInitDialog() {
    setDialogIcon();
    return true;
}
