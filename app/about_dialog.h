#pragma once

#include "ui/template_dialog.h"

// The about box (dialog 100), reached from the main menu's window menu.
class CAboutDlg : public ui::TemplateDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
