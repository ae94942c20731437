#pragma once

#include "ui/template_dialog.h"

class QPushButton;

// The fixture setup chooser (dialog 133): runs one setup dialog at a time,
// modally, each a new one, so nothing carries over from one setup to the next.
// It talks to the interface not at all itself.
class CAddressRemoteSetup : public ui::TemplateDialog {
    Q_OBJECT
public:
    explicit CAddressRemoteSetup(QWidget* parent = nullptr);

public slots:
    void OnManualSetup();
    void OnAutoSetup();
    void OnStandardSetup();

protected:
    bool OnInitDialog() override;

private:
    QPushButton* m_autoSetup;
};
