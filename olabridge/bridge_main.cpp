/*
 * Runs the bridge as a command-line program. The arguments become either options or a text to
 * print with an exit status; with options, the first interface that opens goes to an OlaBridge
 * together with the watch it came from. The bridge connects to olad before its event loop starts,
 * and the loop runs until the stop descriptor becomes readable. Stop signals are blocked before
 * the interface is opened, so one that comes during the setup waits in that descriptor. Once
 * opened, the interface is closed both when olad cannot be reached and after a normal stop.
 */
#include "olabridge/bridge_main.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <limits>
#include <sstream>

#include "dmx/interface_access.h"
#include "dmx/interface_ids.h"
#include "parlec/parlec.h"

namespace olabridge {

namespace {

constexpr char kOladHint[] =
    "is olad running? Start it with \"olad -f\" as your user, or \"sudo service olad start\"";

// Each line under the name of the program that speaks.
void sayLine(const char* program, const std::string& line) {
    std::cerr << program << ": " << line << std::endl;
}

std::string describe(const dmx::InterfaceIdentity& interface) {
    return interface.product + " (" + interface.path + ")";
}

// The interface at `path`, or the first the device search takes, opened on
// `driven`. `inUse` says why one was refused when another program has it.
std::optional<dmx::InterfaceIdentity> takeInterface(const dmx::InterfaceWatch& watch,
                                                    const std::string& path,
                                                    dmx::DrivenInterface& driven,
                                                    std::string& inUse) {
    // Without a path, interfaces are tried in the watch's order until one opens, so a first one
    // held by another program does not keep a free second one from being taken.
    for (const dmx::InterfaceIdentity& interface : watch.present()) {
        if (!path.empty() && interface.path != path) {
            continue;
        }
        const dmx::OpenResult result = driven.open(interface.path);
        if (result.opened()) {
            return interface;
        }
        // The first in-use message is kept; later refusals, whatever their reason, do not replace
        // it.
        if (result.outcome == dmx::OpenOutcome::InUse && inUse.empty()) {
            inUse = result.message;
        }
    }
    return std::nullopt;
}

void explainMissing(const char* program, const dmx::InterfaceWatch& watch,
                    const std::string& path) {
    // The watch is asked again here, so the list can differ from the one takeInterface went
    // through. A path that is not listed gets its own message; a listed one that did not open, or
    // no path at all, gets an explanation drawn from the device nodes.
    const auto present = watch.present();
    const bool listed = std::any_of(present.begin(), present.end(),
                                    [&](const auto& interface) { return interface.path == path; });
    if (!path.empty() && !listed) {
        sayLine(program, "no USB-to-DMX interface at " + path);
        return;
    }
    const std::string what =
        path.empty() ? std::string(dmx::kNotFoundMessage) : "cannot open the interface at " + path;
    sayLine(program, what + ": " + dmx::explainMissingInterface(dmx::findInterfaceNodes()));
}

// SIGINT and SIGTERM end the bridge through its event loop, as a readable
// descriptor: the loop stops between two transfers, never inside one.
int stopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : std::array{SIGINT, SIGTERM}) {
        sigaddset(&signals, signal);
    }
    // The signals must be blocked for the descriptor to get them: unblocked, SIGTERM's default
    // action would end the process before the loop could put the interface into stand-by. Threads
    // started after this inherit the mask.
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    // The -1 asks for a new descriptor instead of changing the mask of an existing one.
    return ::signalfd(-1, &signals, SFD_CLOEXEC);
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv, const char* program) {
    CLI::App app{
        "Sends an OLA universe to the USB-to-DMX interface's DMX output, and publishes what "
        "the interface receives on its DMX input as another OLA universe.",
        program};
    Options options;
    // Plain numbers for the parser to fill. Their 0 does not mean "not given", since --output 0 is
    // accepted as a universe; the options' count() tells whether one was given.
    unsigned output = 0;
    unsigned input = 0;
    auto* outputOption =
        app.add_option("--output", output, "the OLA universe sent to the interface's DMX output");
    auto* inputOption =
        app.add_option("--input", input,
                       "the OLA universe that gets what the interface receives on its DMX input");
    app.add_option("--device", options.devicePath,
                   "the interface's hidraw node (the first interface found when not given)");
    // A port of 0 or 70000 fails the range check while parsing. The default shown in --help is the
    // value BridgeSettings starts with.
    app.add_option("--olad-port", options.bridge.oladPort, "olad's RPC port")
        ->check(CLI::Range(1, static_cast<int>(std::numeric_limits<std::uint16_t>::max())))
        ->capture_default_str();
    // The version line uses the file name the program was started by, without its directories;
    // error lines use `program`.
    const std::string name =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string(program);
    app.set_version_flag("--version", name + ' ' + OSTRUM_VERSION);
    // ostrum-ola-bridge has handed a --virtual run over to the virtual
    // program before it parses; the flag is listed for --help.
    app.add_flag("--virtual")
        ->description("run on the virtual interface instead of a plugged-in one");
    std::ostringstream out;
    std::ostringstream err;
    try {
        app.parse(argc, argv);
        // Thrown inside the try, so that these checks end in the same one-line usage error as a
        // parser failure. --help and --version leave parse() by an exception of their own and so
        // need no universe.
        if (outputOption->count() == 0 && inputOption->count() == 0) {
            throw CLI::ValidationError("--output or --input", "give at least one universe");
        }
        // Both counts matter here: with --output 0 alone, `input` is still 0 and equals `output`,
        // yet nothing conflicts.
        if (outputOption->count() > 0 && inputOption->count() > 0 && output == input) {
            throw CLI::ValidationError(
                "--output and --input",
                "must be different universes (the input would feed the output)");
        }
    } catch (const CLI::ParseError& error) {
        // exit() gives 0 for help and version and writes their text to `out`. For an error its
        // text in `err` is dropped for the single line below, and its status for kExitUsage.
        const int status = app.exit(error, out, err);
        if (status == 0) {
            return {std::nullopt, kExitDone, out.str()};  // --help, --version
        }
        // One line, as a script's log keeps it.
        return {std::nullopt, kExitUsage,
                std::string(program) + ": " + error.what() + " (see --help)\n"};
    }
    // From here on an empty optional means that this direction is not bridged.
    if (outputOption->count() > 0) {
        options.bridge.outputUniverse = output;
    }
    if (inputOption->count() > 0) {
        options.bridge.inputUniverse = input;
    }
    return {options, kExitDone, {}};
}

int bridgeMain(int argc, char** argv, dmx::InterfaceWatch& watch, const char* program) {
    const CommandLine commandLine = parseCommandLine(argc, argv, program);
    const auto say = [program](const std::string& line) { sayLine(program, line); };
    // Help and version go to standard output, where they can be piped; usage errors go to standard
    // error.
    if (!commandLine.options.has_value()) {
        (commandLine.exitStatus == kExitDone ? std::cout : std::cerr) << commandLine.text;
        return commandLine.exitStatus;
    }
    const Options& options = *commandLine.options;
    // A write to an olad that just went away must not end the bridge.
    std::signal(SIGPIPE, SIG_IGN);
    const int stopDescriptor = stopSignals();

    // Declared before the bridge, which works on it by reference, so that it is destroyed after
    // the bridge.
    dmx::DrivenInterface driven;
    std::string inUse;
    const auto interface = takeInterface(watch, options.devicePath, driven, inUse);
    if (!interface.has_value()) {
        // The in-use message names the actual obstacle, so it goes before the general explanation.
        if (!inUse.empty()) {
            say(inUse);
        } else {
            explainMissing(program, watch, options.devicePath);
        }
        return kExitFailed;
    }
    OlaBridge bridge(options.bridge, watch, driven, *interface, say);
    if (!bridge.connectToOlad()) {
        driven.close();
        say("cannot connect to olad on port " + std::to_string(options.bridge.oladPort) + ": " +
            kOladHint);
        return kExitFailed;
    }
    say("bridging with " + describe(*interface));
    if (options.bridge.outputUniverse.has_value()) {
        say("universe " + std::to_string(*options.bridge.outputUniverse) +
            " goes to the interface's DMX output");
    }
    if (options.bridge.inputUniverse.has_value()) {
        say("the interface's DMX input goes to universe " +
            std::to_string(*options.bridge.inputUniverse));
    }
    // The descriptor has to be in the loop before run(), which returns only once the loop is
    // terminated. A signal already pending then ends the loop as soon as it looks at its
    // descriptors.
    bridge.stopWhenReadable(stopDescriptor);
    bridge.run();
    // run() has by now sent stand-by if the interface was still present, which needs the handle
    // that this closes.
    driven.close();
    ::close(stopDescriptor);
    say("stopped; the interface is in stand-by");
    return kExitDone;
}

}  // namespace olabridge
