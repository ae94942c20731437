#pragma once

#include <optional>

namespace app {

// Answers --help and --version, and refuses a command line the program does not
// take, before any window system is reached, so both work on a machine without
// a display. Returns the exit status when the program is to end here, nothing
// when it is to run. Qt's own options (-platform, -style, ...) pass through.
std::optional<int> answerCommandLine(int argc, char** argv);

}  // namespace app
