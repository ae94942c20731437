#pragma once

#include "setup/setup_dialog.h"

namespace setup {
class EntryPairControls;
}

namespace setup {

// The standard setup: a form of a fixture's standard options. It
// prepares the blank setup frame when created and its scroll bar sets the
// address field; nothing on the form is sent, and Save does nothing.
class StandardSetupDialog : public setup::SetupDialog {
    Q_OBJECT
public:
    explicit StandardSetupDialog(dmx::DrivenInterface& interface, QWidget* parent = nullptr,
                                 const ui::TickSourceMaker& makeTicks = ui::makeWindowTimer);

protected:
    bool initialise() override;
    // The ticks run from initialise on, but there is nothing to send.
    void onTick() override {}

private:
    setup::EntryPairControls* addressPair_;
};

}  // namespace setup
