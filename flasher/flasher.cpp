#include "flasher/flasher.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <thread>
#include <variant>

#include "dmx/interface_access.h"
#include "firmware/firmware_image.h"
#include "parlec/parlec.h"

namespace flasher {

namespace {

constexpr char kProgram[] = "ostrum-upgrade";
constexpr char kFinished[] = "Firmware upgrade finish!";
constexpr char kInterfaceRefused[] =
    "the interface refused a transfer (was it unplugged?); the upgrade did not finish";
constexpr int kBarWidth = 30;
constexpr int kPercent = 100;
constexpr int kSecondsPerMinute = 60;
// On a terminal the bar is redrawn at most this often (in ticks, ~0.25 s).
constexpr int kTicksBetweenRedraws = 7;

// The firmware's messages are a headline and a reason on a line of their own;
// on the command line they make one line.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return text;
}

bool openInterface(const Reporting& reporting) {
    switch (dmx::openInterface()) {
        case dmx::OpenedInterface::Kp30:
            reporting.out << dmx::kFoundKp30Message << '\n';
            return true;
        case dmx::OpenedInterface::Classic:
            return true;
        case dmx::OpenedInterface::None:
            break;
    }
    reporting.err << kProgram << ": " << dmx::kNotFoundMessage << ": "
                  << dmx::explainMissingInterface(dmx::findInterfaceNodes()) << '\n';
    return false;
}

std::string formatDuration(std::chrono::seconds left) {
    std::ostringstream text;
    text << left.count() / kSecondsPerMinute << ':';
    const auto seconds = left.count() % kSecondsPerMinute;
    text << (seconds < 10 ? "0" : "") << seconds;
    return text.str();
}

// Shows the progress: redrawn in place on a terminal, a line per block
// elsewhere, so a log stays short.
class ProgressDisplay {
public:
    explicit ProgressDisplay(const Reporting& reporting) : reporting_(reporting) {}

    void update(const firmware::UpgradeTransfer& transfer, bool force = false) {
        const firmware::TransferPosition position = transfer.position();
        if (reporting_.terminal) {
            if (force || ++ticksSinceRedraw_ >= kTicksBetweenRedraws) {
                ticksSinceRedraw_ = 0;
                reporting_.out << '\r' << progressLine(transfer.progress(), position) << std::flush;
            }
        } else if (position.block != lastBlockShown_) {
            lastBlockShown_ = position.block;
            // Flushed at once, so that a log followed as it grows is up to date.
            reporting_.out << progressLine(transfer.progress(), position) << std::endl;
        }
    }

    void end() {
        if (reporting_.terminal) {
            reporting_.out << '\n';
        }
    }

private:
    const Reporting& reporting_;
    int ticksSinceRedraw_ = 0;
    std::size_t lastBlockShown_ = 0;
};

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CLI::App app{
        "Sends a fixture firmware file to every fixture on the DMX line, as the "
        "program's Fixture Firmware Upgrade does.",
        kProgram};
    Options options;
    app.add_option("FILE", options.file, "the firmware file (.mqv, .ekl)")->required();
    app.add_option("--speed", options.speed,
                   "the speed as the dialog's Speed shows it: 1 (slowest) to 100 (fastest)")
        ->check(CLI::Range(firmware::kSliderFirstPosition, firmware::kSliderLastPosition));
    // ostrum-upgrade-virtual names itself.
    const std::string name =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string(kProgram);
    app.set_version_flag("--version", name + ' ' + OSTRUM_VERSION);
    // ostrum-upgrade has handed a --virtual run over to ostrum-upgrade-virtual
    // before it parses; the flag is listed for --help and accepted here.
    app.add_flag("--virtual")
        ->description("run on the virtual interface instead of a plugged-in one");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        std::ostringstream out;
        std::ostringstream err;
        const int status = app.exit(error, out, err);
        return {std::nullopt, status == 0 ? kExitFinished : kExitUsage, out.str() + err.str()};
    }
    return {options, kExitFinished, {}};
}

void RealTimePacer::waitForNextTick() {
    const auto now = std::chrono::steady_clock::now();
    if (!deadline_.has_value()) {
        deadline_ = now;
    }
    *deadline_ += firmware::kTickPeriod;
    // A late tick does not cause a burst: missed deadlines are skipped.
    while (*deadline_ < now) {
        *deadline_ += firmware::kTickPeriod;
    }
    std::this_thread::sleep_until(*deadline_);
}

std::string progressLine(const firmware::Progress& progress,
                         const firmware::TransferPosition& position) {
    const double done = progress.total == 0 ? 1.0
                                            : static_cast<double>(progress.sent) /
                                                  static_cast<double>(progress.total);
    const int filled = static_cast<int>(done * kBarWidth);
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(
        firmware::kTickPeriod * static_cast<std::int64_t>(position.ticksLeft));
    std::ostringstream line;
    line << '[' << std::string(static_cast<std::size_t>(filled), '#')
         << std::string(static_cast<std::size_t>(kBarWidth - filled), '-') << "] "
         << static_cast<int>(done * kPercent) << "%  block " << position.block << '/'
         << position.blockCount << "  " << progress.sent << '/' << progress.total << " bytes  "
         << formatDuration(left) << " left";
    return line.str();
}

int runUpgrade(const Options& options, Pacer& pacer, const std::atomic<int>& stopSignal,
               const Reporting& reporting) {
    firmware::LoadResult loaded = firmware::loadFirmwareFile(options.file);
    if (const auto* error = std::get_if<firmware::LoadError>(&loaded)) {
        reporting.err << kProgram << ": " << oneLine(firmware::describe(*error)) << '\n';
        return kExitFailed;
    }
    if (!openInterface(reporting)) {
        return kExitFailed;
    }

    firmware::UpgradeTransfer transfer;
    transfer.open();
    transfer.setSpeed(firmware::slotTicksForShownSpeed(options.speed));
    transfer.start(std::get<firmware::FirmwareImage>(std::move(loaded)));
    ProgressDisplay display(reporting);
    display.update(transfer, true);

    // A frame the interface refused never reached the fixtures, and the
    // transfer does not send it again: the upgrade cannot succeed any more.
    int status = transfer.interfaceRefused() ? kExitFailed : kExitFinished;
    while (status == kExitFinished) {
        pacer.waitForNextTick();
        if (const int signal = stopSignal.load(); signal != 0) {
            status = kExitBySignalBase + signal;
            break;
        }
        const bool finished = transfer.tick() == firmware::TickResult::Finished;
        if (transfer.interfaceRefused()) {
            status = kExitFailed;
        } else if (finished) {
            break;
        } else {
            display.update(transfer);
        }
    }
    display.end();
    // Stand-by, then the interface is closed: no frame follows.
    ParlecClose();
    if (status == kExitFinished) {
        reporting.out << kFinished << '\n';
    } else if (status == kExitFailed) {
        reporting.err << kProgram << ": " << kInterfaceRefused << '\n';
    } else {
        reporting.err << kProgram
                      << ": stopped at a frame boundary before the upgrade finished; the "
                         "interface is in stand-by\n";
    }
    return status;
}

}  // namespace flasher
