#pragma once

namespace app {

// The program's whole run on whatever hidapi it was linked with.
int runOstrum(int argc, char** argv);

}  // namespace app
