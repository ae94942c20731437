#include "console/console_storage.h"

namespace console {

namespace {
// Constant-initialised: zero before any code runs, and outlives every timer.
constinit ConsoleStorage gStorage;
}  // namespace

ConsoleStorage& consoleStorage() {
    return gStorage;
}

}  // namespace console
