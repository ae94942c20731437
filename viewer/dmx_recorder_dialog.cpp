/*
 * Sets up a captioned dialog frame of 581 by 143 dialog units, without adding controls.
 */
#include "viewer/dmx_recorder_dialog.h"

namespace {
constexpr int kWidthDu = 581;
constexpr int kHeightDu = 143;
}  // namespace

CDmxRecorder::CDmxRecorder(QWidget* parent)
    : TemplateDialog(QStringLiteral("DMX Viewer V1.0"), kWidthDu, kHeightDu, parent) {}

bool CDmxRecorder::OnInitDialog() {
    setDialogIcon();
    return true;
}
