#include "flasher/flasher.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string_view>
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
        lastPosition_ = position;
        if (reporting_.terminal) {
            if (force || ++ticksSinceRedraw_ >= kTicksBetweenRedraws) {
                ticksSinceRedraw_ = 0;
                redraw(progressLine(transfer.progress(), position));
            }
        } else if (position.block != lastBlockShown_) {
            lastBlockShown_ = position.block;
            // Flushed at once, so that a log followed as it grows is up to date.
            reporting_.out << progressLine(transfer.progress(), position) << std::endl;
        }
    }

    // The transfer has sent its last frame: the bar shows it whole.
    void finished(const firmware::UpgradeTransfer& transfer) {
        if (reporting_.terminal) {
            firmware::TransferPosition position = lastPosition_;
            position.ticksElapsed += position.ticksLeft;
            position.ticksLeft = 0;
            redraw(progressLine(transfer.progress(), position));
        }
    }

    void end() {
        if (reporting_.terminal) {
            reporting_.out << '\n' << std::flush;
        }
    }

private:
    // Over the line drawn before, blanking what the new one does not cover.
    void redraw(const std::string& line) {
        const std::size_t blanks = shownLength_ > line.size() ? shownLength_ - line.size() : 0;
        reporting_.out << '\r' << line << std::string(blanks, ' ') << std::flush;
        shownLength_ = line.size();
    }

    const Reporting& reporting_;
    int ticksSinceRedraw_ = 0;
    std::size_t lastBlockShown_ = 0;
    std::size_t shownLength_ = 0;
    firmware::TransferPosition lastPosition_;
};

// Options end at "--", which CLI11 takes as such: a file named "-x.mqv" needs
// it. Says so when a refused command line holds an argument that looks like
// an unknown option.
bool mayBeAFileNamedLikeAnOption(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--") {
            return false;
        }
        if (argument.size() > 1 && argument.front() == '-' && argument != "--virtual" &&
            argument != "--speed" && argument != "--help" && argument != "-h" &&
            !argument.starts_with("--speed=")) {
            return true;
        }
    }
    return false;
}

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
        if (status != 0 && mayBeAFileNamedLikeAnOption(argc, argv)) {
            err << "A FILE whose name begins with '-' follows '--', which ends the options: "
                << kProgram << " [--speed N] [--virtual] -- FILE\n";
        }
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
    // Of the transfer's time, as the time left is: the last data bytes are
    // loaded while an end frame, and any empty blocks, are still to go.
    const std::uint64_t ticks = position.ticksElapsed + position.ticksLeft;
    const double done =
        ticks == 0 ? 1.0 : static_cast<double>(position.ticksElapsed) / static_cast<double>(ticks);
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
    // A large file takes a while to read: a signal stops the read too.
    firmware::LoadResult loaded =
        firmware::loadFirmwareFile(options.file, [&stopSignal] { return stopSignal.load() != 0; });
    if (const auto* error = std::get_if<firmware::LoadError>(&loaded);
        error != nullptr && error->kind == firmware::LoadError::Kind::Stopped) {
        reporting.err << kProgram << ": stopped while reading the file; nothing was sent\n";
        return kExitBySignalBase + stopSignal.load();
    }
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
            display.finished(transfer);
            break;
        } else {
            display.update(transfer);
        }
    }
    display.end();
    // Stand-by, then the interface is closed: no frame follows.
    ParlecClose();
    if (status == kExitFinished) {
        reporting.out << kFinished << std::endl;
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
