#pragma once

namespace app {

// With OSTRUM_CLOSE_AT_MENU set in the environment, the program checks that it
// starts and ends in order, unattended: it answers its start-up message,
// says on standard error when the main menu is shown, and closes the menu at
// once as if its close box were pressed. For install checks and scripts; does
// nothing otherwise. Call once the application object exists.
void closeAtMenuIfAsked();

}  // namespace app
