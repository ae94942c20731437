#pragma once

#include "ui/template_dialog.h"

namespace app {
// The about box's line on the console tick's scheduling: what the tick got and
// why, the last time the console ran.
QString tickSchedulingText();
}  // namespace app

// The about box (dialog 100), reached from the main menu's window menu.
class CAboutDlg : public ui::TemplateDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
