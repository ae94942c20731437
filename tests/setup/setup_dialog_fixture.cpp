/*
 * Opens the setup dialog a test asks for, brings it to the point where a user could type, then
 * clears the device's records and frames, so later checks see only what the test causes.
 */
#include "tests/setup/setup_dialog_fixture.h"

#include "setup/auto_address_setup_dialog.h"
#include "setup/fixture_standard_setup_dialog.h"
#include "setup/manual_address_setup_dialog.h"

namespace setup_testing {

namespace {
constexpr int kManualWaitingTicks = 200;
}

std::unique_ptr<setup::SetupDialog> SetupDialogTest::openReady(SetupKind kind) {
    std::unique_ptr<setup::SetupDialog> dialog;
    switch (kind) {
        case SetupKind::Auto:
            dialog = open<setup::AutoAddressSetupDialog>();
            break;
        case SetupKind::Manual:
            dialog = open<setup::ManualAddressSetupDialog>();
            // These ticks come before the clearing below, so whatever they send is dropped too.
            tick(kManualWaitingTicks);
            break;
        case SetupKind::Standard:
            dialog = open<setup::StandardSetupDialog>();
            break;
    }
    device_->clearRecords();
    device_->clearFrames();
    return dialog;
}

}  // namespace setup_testing
