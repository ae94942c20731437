#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "dmx/interface_watch.h"
#include "firmware/upgrade_transfer.h"

namespace flasher {

// `ostrum-upgrade FILE [--speed N] [--device PATH | --all] [--virtual[=N]]`
// and `ostrum-upgrade --list [--virtual[=N]]`: the firmware upgrade of the program, for scripts
// and production lines.
struct Options {
    std::string file;
    // As the dialog's slider shows it: 1 (slowest) to 100 (fastest).
    int speed = firmware::kShownSpeedAtFirstPosition;
    // Lists the interfaces plugged in, and sends nothing.
    bool list = false;
    // The interface at this path instead of the first one the search finds.
    std::string device;
    // Every interface plugged in, each on a thread of its own.
    bool all = false;
    // The virtual interfaces ostrum-upgrade-virtual plugs in (--virtual=N);
    // 0 on the interfaces that are really there.
    int virtualInterfaces = 0;
};

// --virtual=N plugs in at most this many virtual interfaces.
inline constexpr int kMostVirtualInterfaces = 8;

// Exit statuses. An interrupted run ends with 128 + the signal's number.
inline constexpr int kExitFinished = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitBySignalBase = 128;

// The options, or the exit status and text for a command line that asks for
// help or is wrong.
struct CommandLine {
    std::optional<Options> options;
    int exitStatus = kExitFinished;
    std::string text;
};
CommandLine parseCommandLine(int argc, const char* const* argv);

// How the run waits for its next tick.
class Pacer {
public:
    virtual ~Pacer() = default;
    virtual void waitForNextTick() = 0;
};

// Ticks on absolute deadlines, one transfer tick period apart, so the pacing
// does not drift with the time the ticks take.
class RealTimePacer : public Pacer {
public:
    void waitForNextTick() override;

private:
    std::optional<std::chrono::steady_clock::time_point> deadline_;
};

// Where the run reports: progress and results on `out`, errors on `err`. On a
// terminal the progress bar is redrawn in place; elsewhere a line is written
// as each block starts and at the end.
struct Reporting {
    std::ostream& out;
    std::ostream& err;
    bool terminal = false;
};

// Makes the pacer of one interface's run; with --all each interface's thread
// has its own.
using PacerMaker = std::function<std::unique_ptr<Pacer>(const dmx::InterfaceIdentity&)>;

// The whole run the options ask for: the list, the one interface at
// --device, every interface (--all), or the first one the search finds
// (runUpgrade). `watch` tells which interfaces are plugged in. Returns the
// exit status.
int runFlasher(const Options& options, const dmx::InterfaceWatch& watch, const PacerMaker& pacers,
               const std::atomic<int>& stopSignal, const Reporting& reporting);

// Checks the file as the dialog does, finds the interface as the program does
// at start-up, and runs the dialog's transfer, tick by tick, until it finishes
// or `stopSignal` becomes non-zero (a signal's number). A stopped run ends at a
// frame boundary with the interface in stand-by. Returns the exit status.
int runUpgrade(const Options& options, Pacer& pacer, const std::atomic<int>& stopSignal,
               const Reporting& reporting);

// One line of the progress display: bar, percentage, block, bytes, time left.
std::string progressLine(const firmware::Progress& progress,
                         const firmware::TransferPosition& position);

}  // namespace flasher
