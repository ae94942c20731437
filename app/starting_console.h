#pragma once

namespace app {

// A Windows program with windows has no console of its own: started from a
// console, it writes its messages there and hears that console's Ctrl-C.
// Started from the Start menu, or on Linux, nothing changes.
void useStartingConsole();

}  // namespace app
