#pragma once

#include "dialog_template.h"
#include "resource_ids.h"

// The about box (dialog 100), reached from the main menu's window menu.
class CAboutDlg : public ostrum::TemplateDialog {
    Q_OBJECT
public:
    static constexpr int IDD = ostrum::IDD_ABOUTBOX;

    explicit CAboutDlg(QWidget* parent = nullptr);
};
