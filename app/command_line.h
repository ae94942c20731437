#pragma once

#include <optional>
#include <string>

namespace app {

// What the command line asks of the run.
struct StartOptions {
    // --device PATH: the interface to hold at start, by its hidraw path, in
    // place of the first one found.
    std::optional<std::string> devicePath;
    // FILE: a chase file to open in the DMX console once the menu is shown.
    std::optional<std::string> chaseFile;
    // --virtual-interfaces N (ostrum-virtual only): how many virtual
    // interfaces are plugged in at start.
    int virtualInterfaces = 1;
};

enum class Program { Ostrum, OstrumVirtual };

// Answers --help and --version, and refuses a command line the program does not
// take, before any window system is reached, so both work on a machine without
// a display. Returns the exit status when the program is to end here, nothing
// when it is to run, with `options` filled in. Qt's own options (-platform,
// -style, ...) pass through.
std::optional<int> answerCommandLine(int argc, char** argv, StartOptions* options = nullptr,
                                     Program program = Program::Ostrum);

}  // namespace app
