#pragma once

#include "ui/template_dialog.h"

// The fixture setup chooser (dialog 133).
class CAddressRemoteSetup : public ui::TemplateDialog {
    Q_OBJECT
public:
    explicit CAddressRemoteSetup(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};
