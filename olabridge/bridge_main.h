#pragma once

#include <optional>
#include <string>

#include "dmx/interface_watch.h"
#include "olabridge/ola_bridge.h"

namespace olabridge {

inline constexpr char kProgram[] = "ostrum-ola-bridge";

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct Options {
    BridgeSettings bridge;
    // The interface's path (hidraw node) to take; empty: the first found.
    std::string devicePath;
};

// The options, or the text to print (help, version, a one-line error) with
// the exit status.
struct CommandLine {
    std::optional<Options> options;
    int exitStatus = kExitDone;
    std::string text;
};

// `program` names the program in its usage and error lines.
CommandLine parseCommandLine(int argc, const char* const* argv, const char* program = kProgram);

// The whole program on the interfaces this watch sees: reads the command
// line, takes the interface, connects to olad, bridges until SIGINT or
// SIGTERM, then puts the interface into stand-by and closes it. Returns the
// exit status. Every message starts with `program`'s name.
int bridgeMain(int argc, char** argv, dmx::InterfaceWatch& watch, const char* program = kProgram);

}  // namespace olabridge
