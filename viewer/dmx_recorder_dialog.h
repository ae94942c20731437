#pragma once

#include "dialog_template.h"
#include "resource_ids.h"

// The DMX viewer (dialog 130).
class CDmxRecorder : public ostrum::TemplateDialog {
    Q_OBJECT
public:
    static constexpr int IDD = ostrum::IDD_DMX_VIEWER;

    explicit CDmxRecorder(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};
