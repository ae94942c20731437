/*
 * Declares a dialog built on the template dialog, with an optional parent window.
 */
#pragma once

#include "ui/template_dialog.h"

// The DMX viewer (dialog 130).
class CDmxRecorder : public ui::TemplateDialog {
    Q_OBJECT
public:
    explicit CDmxRecorder(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};
