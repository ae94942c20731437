#pragma once

#include "dmx/driven_interface.h"
#include "ui/fixed_layout_dialog.h"
#include "ui/tick_source.h"

class QPushButton;

namespace setup {

// The fixture setup chooser: runs one setup dialog at a time,
// modally, each a new one, so nothing carries over from one setup to the next.
// It talks to the interface not at all itself.
class SetupChooserDialog : public ui::FixedLayoutDialog {
    Q_OBJECT
public:
    // Each setup dialog it opens drives `interface` and gets its ticks from
    // `makeTicks`.
    explicit SetupChooserDialog(dmx::DrivenInterface& interface, QWidget* parent = nullptr,
                                ui::TickSourceMaker makeTicks = ui::makeWindowTimer);

public slots:
    void onManualSetupClicked();
    void onAutoSetupClicked();
    void onStandardSetupClicked();

protected:
    bool initialise() override;

private:
    dmx::DrivenInterface& interface_;
    QPushButton* autoSetup_;
    ui::TickSourceMaker makeTicks_;
};

}  // namespace setup
