#include "console/dmx_transmit_dialog.h"

namespace {
constexpr int kWidthDu = 593;
constexpr int kHeightDu = 194;
}  // namespace

CDmxTransmit::CDmxTransmit(QWidget* parent)
    : TemplateDialog(QStringLiteral("DMX512 V1.0"), kWidthDu, kHeightDu, parent) {}

bool CDmxTransmit::OnInitDialog() {
    setDialogIcon();
    return true;
}
