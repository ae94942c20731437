#pragma once

#include "ui/template_dialog.h"

class QPushButton;

namespace setup {

// The fixture setup chooser: runs one setup dialog at a time,
// modally, each a new one, so nothing carries over from one setup to the next.
// It talks to the interface not at all itself.
class SetupChooserDialog : public ui::TemplateDialog {
    Q_OBJECT
public:
    explicit SetupChooserDialog(QWidget* parent = nullptr);

public slots:
    void onManualSetupClicked();
    void onAutoSetupClicked();
    void onStandardSetupClicked();

protected:
    bool initialise() override;

private:
    QPushButton* autoSetup_;
};

}  // namespace setup
