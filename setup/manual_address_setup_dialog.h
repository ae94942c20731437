#pragma once

#include <QList>

#include "setup/manual_address_run.h"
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

// The manual address setup (dialog 134): after five seconds of blank setup
// frames behind a progress bar, keeps sending the slot frame with one fixture
// lit; the user picks fixtures and gives each an address in turn.
class CManualAddressSetup : public setup::SetupDialog {
    Q_OBJECT
public:
    explicit CManualAddressSetup(QWidget* parent = nullptr);

public slots:
    void OnTimer() override;

protected:
    bool OnInitDialog() override;

private:
    void OnSetup();
    void OnFixtureNumberEntered(int fixtureNumber);
    void chooseSlot(int slot);
    void showSlotControls();
    QList<QWidget*> slotPhaseControls() const;

    // Built before the window exists: the blank setup frame is prepared when
    // the chooser creates the dialog.
    setup::ManualAddressRun m_run;
    QLabel* m_wait;
    QProgressBar* m_progress;
    QScrollBar* m_addressBar;
    QScrollBar* m_fixtureBar;
    QLabel* m_fixtureLabel;
    QLabel* m_addressLabel;
    ui::KillFocusEdit* m_address;
    ui::KillFocusEdit* m_fixture;
    QPushButton* m_setup;
    setup::EntryPairControls* m_addressPair;
    setup::EntryPairControls* m_fixturePair;
};
