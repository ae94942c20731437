#pragma once

#include "dialog_template.h"
#include "resource_ids.h"

// The fixture setup chooser (dialog 133).
class CAddressRemoteSetup : public ostrum::TemplateDialog {
    Q_OBJECT
public:
    static constexpr int IDD = ostrum::IDD_FIXTURE_SETUP;

    explicit CAddressRemoteSetup(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};
