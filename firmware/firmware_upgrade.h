#pragma once

#include "dialog_template.h"
#include "resource_ids.h"

// The fixture firmware upgrade (dialog 131).
class CFirmwareUpgrade : public ostrum::TemplateDialog {
    Q_OBJECT
public:
    static constexpr int IDD = ostrum::IDD_FIRMWARE_UPGRADE;

    explicit CFirmwareUpgrade(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};
