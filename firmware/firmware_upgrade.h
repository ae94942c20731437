#pragma once

#include "ui/template_dialog.h"

// The fixture firmware upgrade (dialog 131).
class CFirmwareUpgrade : public ui::TemplateDialog {
    Q_OBJECT
public:
    explicit CFirmwareUpgrade(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};
