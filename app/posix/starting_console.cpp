#include "app/starting_console.h"

namespace app {

// The terminal's streams and signals reach the program as they are.
void useStartingConsole() {}

}  // namespace app
