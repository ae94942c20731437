#pragma once

#include "setup/auto_address_run.h"
#include "setup/setup_dialog.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollBar;
namespace ui {
class KillFocusEdit;
}
namespace setup {
class EntryPairControls;
}

// The automatic address setup (dialog 135): sends one first address to all
// fixtures as 255 first-address frames, one per 50 ms tick, behind a progress
// bar, and ends with a message before the interface goes to stand-by.
class CAutoAddressSetup : public setup::SetupDialog {
    Q_OBJECT
public:
    explicit CAutoAddressSetup(QWidget* parent = nullptr);

public slots:
    void OnTimer() override;

protected:
    bool OnInitDialog() override;

private:
    void OnSetup();
    void showRunControls(bool running);

    setup::AutoAddressRun m_run;
    QPushButton* m_setup;
    ui::KillFocusEdit* m_address;
    QScrollBar* m_addressBar;
    QProgressBar* m_progress;
    QLabel* m_wait;
    QLabel* m_firstAddressLabel;
    setup::EntryPairControls* m_addressPair;
};
