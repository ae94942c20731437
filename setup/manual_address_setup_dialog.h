#pragma once

#include <QList>

#include "setup/manual_address_run.h"
#include "setup/setup_dialog.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollBar;
namespace ui {
class FocusLossEdit;
}
namespace setup {
class EntryPairControls;
}

namespace setup {

// The manual address setup: after five seconds of blank setup
// frames behind a progress bar, keeps sending the slot frame with one fixture
// lit; the user picks fixtures and gives each an address in turn.
class ManualAddressSetupDialog : public setup::SetupDialog {
    Q_OBJECT
public:
    explicit ManualAddressSetupDialog(dmx::DrivenInterface& interface, QWidget* parent = nullptr,
                                      const ui::TickSourceMaker& makeTicks = ui::makeWindowTimer);

protected:
    bool initialise() override;
    void onTick() override;
    void restartFrame() override;

private:
    void onSetupClicked();
    void onFixtureNumberEntered(int fixtureNumber);
    void chooseSlot(int slot);
    void showSlotControls();
    QList<QWidget*> slotPhaseControls() const;

    // Built before the window exists: the blank setup frame is prepared when
    // the chooser creates the dialog.
    setup::ManualAddressRun run_{interface()};
    QLabel* wait_;
    QProgressBar* progress_;
    QScrollBar* addressBar_;
    QScrollBar* fixtureBar_;
    QLabel* fixtureLabel_;
    QLabel* addressLabel_;
    ui::FocusLossEdit* address_;
    ui::FocusLossEdit* fixture_;
    QPushButton* setup_;
    setup::EntryPairControls* addressPair_;
    setup::EntryPairControls* fixturePair_;
};

}  // namespace setup
