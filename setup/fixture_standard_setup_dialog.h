#pragma once

#include "setup/setup_dialog.h"

namespace setup {
class EntryPairControls;
}

// The standard setup (dialog 136): a form of a fixture's standard options. It
// prepares the blank setup frame when created and its scroll bar sets the
// address field; nothing on the form is sent, and Save does nothing.
class CFixtureStandardSetup : public setup::SetupDialog {
    Q_OBJECT
public:
    explicit CFixtureStandardSetup(QWidget* parent = nullptr);

public slots:
    // The timer runs from OnInitDialog on, but there is nothing to send.
    void OnTimer() override {}

protected:
    bool OnInitDialog() override;

private:
    void addOptionEdits();
    void addWhiteBalance();
    void addOptionCheckBoxes();

    setup::EntryPairControls* m_addressPair;
};
