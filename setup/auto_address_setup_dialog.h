#pragma once

#include "setup/auto_address_run.h"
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

// The automatic address setup: sends one first address to all
// fixtures as 255 first-address frames, one per 50 ms tick, behind a progress
// bar, and ends with a message before the interface goes to stand-by.
class AutoAddressSetupDialog : public setup::SetupDialog {
    Q_OBJECT
public:
    explicit AutoAddressSetupDialog(dmx::DrivenInterface& interface, QWidget* parent = nullptr,
                                    const ui::TickSourceMaker& makeTicks = ui::makeWindowTimer);

protected:
    bool initialise() override;
    void onTick() override;
    void restartFrame() override;

private:
    void onSetupClicked();
    void showRunControls(bool running);
    void finishRun();

    setup::AutoAddressRun run_{interface()};
    QPushButton* setup_;
    ui::FocusLossEdit* address_;
    QScrollBar* addressBar_;
    QProgressBar* progress_;
    QLabel* wait_;
    QLabel* firstAddressLabel_;
    setup::EntryPairControls* addressPair_;
};

}  // namespace setup
