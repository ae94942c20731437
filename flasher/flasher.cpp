/*
 * Turns a command line into one firmware upgrade run and its exit status. parseCommandLine yields
 * either Options or a text with a status, and runFlasher picks the listing, the run on several
 * interfaces, the named device or the first interface found. Both single-interface paths load the
 * image before opening the interface, then share runOnOneInterface. There sendImage waits on the
 * Pacer, ticks the UpgradeTransfer and passes it to a ProgressDisplay, which draws through a
 * LineWriter. The stop signal is shared by the file read and the tick loop, and its number ends up
 * in the exit status.
 */
#include "flasher/flasher.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string_view>
#include <thread>
#include <variant>

#include "dmx/interface_access.h"
#include "dmx/interface_ids.h"
#include "firmware/firmware_image.h"
#include "flasher/paced_transfer.h"
#include "flasher/several_interfaces.h"
#include "parlec/parlec.h"

namespace flasher {

namespace {

constexpr int kBarWidth = 30;
constexpr int kPercent = 100;
constexpr int kSecondsPerMinute = 60;
// On a terminal the bar is redrawn at most this often (in ticks, ~0.25 s).
constexpr int kTicksBetweenRedraws = 7;

// On failure one message has already been printed when this returns false: the text left in inUse
// if there is one, otherwise the general not-found explanation. A Classic interface opens without
// a message.
bool openInterface(dmx::DrivenInterface& interface, const Reporting& reporting) {
    std::string inUse;
    switch (dmx::openInterface(interface, &inUse)) {
        case dmx::OpenedInterface::Kp30:
            reporting.out << dmx::kFoundKp30Message << '\n';
            return true;
        case dmx::OpenedInterface::Classic:
            return true;
        case dmx::OpenedInterface::None:
            break;
    }
    if (!inUse.empty()) {
        reporting.err << kProgram << ": " << inUse << '\n';
        return false;
    }
    sayNoInterfaceFound(reporting);
    return false;
}

// Minutes are not split into hours, and seconds are padded to two digits: 3725 s gives 62:05 and 5
// s gives 0:05.
std::string formatDuration(std::chrono::seconds left) {
    std::ostringstream text;
    text << left.count() / kSecondsPerMinute << ':';
    const auto seconds = left.count() % kSecondsPerMinute;
    text << (seconds < 10 ? "0" : "") << seconds;
    return text.str();
}

// The progress of the one interface: a bar redrawn over itself on a
// terminal, a line flushed at once elsewhere, so that a log followed as it
// grows is up to date.
class OneLineWriter : public LineWriter {
public:
    explicit OneLineWriter(const Reporting& reporting) : reporting_(reporting) {}

    // Over the line drawn before, blanking what the new one does not cover.
    void redraw(const std::string& line) override {
        // After a line of 60 characters a new one of 57 gets 3 blanks. The comparison comes first
        // because the unsigned subtraction would wrap to a huge count when the new line is longer.
        const std::size_t blanks = shownLength_ > line.size() ? shownLength_ - line.size() : 0;
        reporting_.out << '\r' << line << std::string(blanks, ' ') << std::flush;
        // The length is kept without the blanks, since they leave nothing visible to cover next
        // time.
        shownLength_ = line.size();
    }
    void append(const std::string& line) override { reporting_.out << line << std::endl; }

    // Moves off the redrawn bar so that the next message does not continue its line. Elsewhere
    // append() has already ended its lines, so nothing is written.
    void end() {
        if (reporting_.terminal) {
            reporting_.out << '\n' << std::flush;
        }
    }

private:
    // Held by reference, so the Reporting has to outlive the writer.
    const Reporting& reporting_;
    std::size_t shownLength_ = 0;
};

// Options end at "--", which CLI11 takes as such: a file named "-x.mqv" needs
// it. Says so when a refused command line holds an argument that looks like
// an unknown option.
bool mayBeAFileNamedLikeAnOption(int argc, const char* const* argv) {
    constexpr std::array<std::string_view, 7> kKnown{"--virtual", "--speed", "--help",  "-h",
                                                     "--list",    "--all",   "--device"};
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--") {
            return false;
        }
        // An option written as --speed=50 is compared as --speed. Without a '=' find() returns
        // npos and the whole argument is kept.
        const std::string_view name = argument.substr(0, argument.find('='));
        if (argument.size() > 1 && argument.front() == '-' &&
            std::find(kKnown.begin(), kKnown.end(), name) == kKnown.end()) {
            return true;
        }
    }
    return false;
}

// CLI11 reports --help and --version as exceptions too, with status 0, so their text also comes
// through here. Its various non-zero codes all become kExitUsage.
CommandLine refused(const CLI::App& app, const CLI::Error& error, int argc,
                    const char* const* argv) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = app.exit(error, out, err);
    if (status != 0 && mayBeAFileNamedLikeAnOption(argc, argv)) {
        err << "A FILE whose name begins with '-' follows '--', which ends the options: "
            << kProgram << " [--speed N] [--virtual] -- FILE\n";
    }
    return {std::nullopt, status == 0 ? kExitFinished : kExitUsage, out.str() + err.str()};
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CLI::App app{
        "Sends a fixture firmware file to every fixture on the DMX line, as the "
        "program's Fixture Firmware Upgrade does; with --all to the DMX lines of every "
        "interface plugged in at once.",
        kProgram};
    // The options registered below write straight into these fields while parsing, so this object
    // has to live until parse() is done. A field whose option is not given keeps its default, such
    // as speed 100.
    Options options;
    // Not marked as required, because CLI11 would then refuse --list on its own. Its presence is
    // checked after parsing instead.
    CLI::Option* file = app.add_option("FILE", options.file,
                                       "the firmware file (.mqv, .ekl); required but with --list");
    CLI::Option* speed =
        app.add_option("--speed", options.speed,
                       "the speed as the dialog's Speed shows it: 1 (slowest) to 100 (fastest)")
            ->check(CLI::Range(firmware::kSliderFirstPosition, firmware::kSliderLastPosition));
    CLI::Option* device =
        app.add_option("--device", options.device,
                       "the interface at PATH, as --list shows it, instead of the first one found")
            ->type_name("PATH");
    CLI::Option* all =
        app.add_flag("--all", options.all, "send the file to every interface plugged in at once");
    // CLI11 applies an exclusion in both directions, so naming it on one side of each pair is
    // enough, whichever option comes first.
    app.add_flag("--list", options.list,
                 "list the interfaces plugged in (path, product, USB port, serial) and send "
                 "nothing")
        ->excludes(file)
        ->excludes(speed)
        ->excludes(device)
        ->excludes(all);
    all->excludes(device);
    // ostrum-upgrade-virtual names itself; on Windows without ".exe".
    const std::string name =
        argc > 0 ? std::filesystem::path(argv[0]).stem().string() : std::string(kProgram);
    app.set_version_flag("--version", name + ' ' + OSTRUM_VERSION);
    // ostrum-upgrade has handed a --virtual run over to ostrum-upgrade-virtual
    // before it parses; the flag is listed for --help and accepted here.
    CLI::Option* virtualInterfaces =
        app.add_flag("--virtual", options.virtualInterfaces,
                     "run on the virtual interface instead of a plugged-in one; --virtual=N on N "
                     "of them (1 to " +
                         std::to_string(kMostVirtualInterfaces) + ")")
            ->type_name("[=N]");
    // The two checks made by hand throw CLI11's own error types inside this block, so they end in
    // refused() with the same text layout and status as the parser's errors.
    try {
        app.parse(argc, argv);
        if (!options.list && file->count() == 0) {
            throw CLI::RequiredError(file->get_name());
        }
        // A flag's value is not checked as an option's is: "--virtual" alone is 1.
        if (virtualInterfaces->count() > 0 &&
            (options.virtualInterfaces < 1 || options.virtualInterfaces > kMostVirtualInterfaces)) {
            throw CLI::ValidationError(
                "--virtual",
                "takes 1 to " + std::to_string(kMostVirtualInterfaces) + " virtual interfaces");
        }
    } catch (const CLI::ParseError& error) {
        return refused(app, error, argc, argv);
    }
    return {options, kExitFinished, {}};
}

// The first call takes the present as its base and waits one full period. Later deadlines stay on
// that grid: with the last at 100 ms and a call at 180 ms, 135 and 170 are passed over and the
// wait ends at 205.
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

// With 50 ticks elapsed and 150 left, done is 0.25: 7 of the 30 bar cells are filled (7.5 cut
// down), 25% is shown, and 150 ticks of 35 ms are 5.25 s, shown as 0:05.
std::string progressLine(const firmware::Progress& progress,
                         const firmware::TransferPosition& position) {
    // Of the transfer's time, as the time left is: the last data bytes are
    // loaded while an end frame, and any empty blocks, are still to go.
    const std::uint64_t ticks = position.ticksElapsed + position.ticksLeft;
    // A position without any ticks counts as complete, which also avoids dividing by zero. The
    // quotient stays between 0 and 1, so the count of unfilled cells below cannot become negative.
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

void ProgressDisplay::update(const firmware::UpgradeTransfer& transfer, bool force) {
    const firmware::TransferPosition position = transfer.position();
    // Kept on every call, drawn or not, because finished() needs the last position from before the
    // transfer went idle.
    lastPosition_ = position;
    if (terminal_) {
        // A forced redraw skips the increment and restarts the count, so the next unforced one
        // comes 7 updates later. Off a terminal force has no effect, and a change of block
        // decides.
        if (force || ++ticksSinceRedraw_ >= kTicksBetweenRedraws) {
            ticksSinceRedraw_ = 0;
            writer_.redraw(progressLine(transfer.progress(), position));
        }
    } else if (position.block != lastBlockShown_) {
        lastBlockShown_ = position.block;
        writer_.append(progressLine(transfer.progress(), position));
    }
}

// The transfer is idle by now and its own position no longer describes the run, so the stored one
// is completed: 995 elapsed and 5 left become 1000 and 0, which draws a full bar with the same
// block numbers.
void ProgressDisplay::finished(const firmware::UpgradeTransfer& transfer) {
    if (terminal_) {
        firmware::TransferPosition position = lastPosition_;
        position.ticksElapsed += position.ticksLeft;
        position.ticksLeft = 0;
        writer_.redraw(progressLine(transfer.progress(), position));
    }
}

void sayNoInterfaceFound(const Reporting& reporting) {
    reporting.err << kProgram << ": " << dmx::kNotFoundMessage << ": "
                  << dmx::explainMissingInterface(dmx::findInterfaceNodes()) << '\n';
}

std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return text;
}

// When this returns nullopt the reason has been printed and status set; on success status is left
// untouched.
std::optional<firmware::FirmwareImage> loadImage(const Options& options,
                                                 const std::atomic<int>& stopSignal,
                                                 const Reporting& reporting, int& status) {
    // A large file takes a while to read: a signal stops the read too.
    firmware::LoadResult loaded =
        firmware::loadFirmwareFile(options.file, [&stopSignal] { return stopSignal.load() != 0; });
    // A stopped read is handled before the other load errors because it has an exit status of its
    // own: SIGINT, signal 2, gives 130.
    if (const auto* error = std::get_if<firmware::LoadError>(&loaded);
        error != nullptr && error->kind == firmware::LoadError::Kind::Stopped) {
        reporting.err << kProgram << ": stopped while reading the file; nothing was sent\n";
        status = kExitBySignalBase + stopSignal.load();
        return std::nullopt;
    }
    if (const auto* error = std::get_if<firmware::LoadError>(&loaded)) {
        reporting.err << kProgram << ": " << oneLine(firmware::describe(*error)) << '\n';
        status = kExitFailed;
        return std::nullopt;
    }
    return std::get<firmware::FirmwareImage>(std::move(loaded));
}

TransferEnd sendImage(dmx::DrivenInterface& interface, firmware::FirmwareImage image,
                      int shownSpeed, Pacer& pacer, const std::atomic<int>& stopSignal,
                      ProgressSink& progress) {
    firmware::UpgradeTransfer transfer(interface.handle());
    transfer.open();
    // The speed is set before start(), which loads the first frame at once. A shown speed of 100
    // becomes slots of 5 ticks, and 1 becomes slots of 104.
    transfer.setSpeed(firmware::slotTicksForShownSpeed(shownSpeed));
    transfer.start(std::move(image));
    progress.update(transfer, true);
    // Checked before the first wait, since start() has already loaded a frame.
    if (transfer.interfaceRefused()) {
        interface.transferRefused();
        return TransferEnd::InterfaceRefused;
    }
    for (;;) {
        pacer.waitForNextTick();
        // Looked at after the wait and before the tick, so a signal that arrives while waiting
        // lets no further tick run. The transfer is left as it is; runOnOneInterface then closes
        // the interface.
        if (stopSignal.load() != 0) {
            return TransferEnd::Stopped;
        }
        const bool finished = transfer.tick() == firmware::TickResult::Finished;
        // Tested before finished, because the transfer carries on after a refusal and could report
        // its end on the same tick. The run must then count as failed.
        if (transfer.interfaceRefused()) {
            interface.transferRefused();
            return TransferEnd::InterfaceRefused;
        }
        if (finished) {
            progress.finished(transfer);
            return TransferEnd::Finished;
        }
        progress.update(transfer);
    }
}

namespace {

// Sends the image on the interface already open with the progress on one
// line, closes it with stand-by and says how it ended.
int runOnOneInterface(dmx::DrivenInterface& interface, firmware::FirmwareImage image,
                      const Options& options, Pacer& pacer, const std::atomic<int>& stopSignal,
                      const Reporting& reporting) {
    OneLineWriter writer(reporting);
    ProgressDisplay display(reporting.terminal, writer);
    const TransferEnd end =
        sendImage(interface, std::move(image), options.speed, pacer, stopSignal, display);
    writer.end();
    // Stand-by, then the interface is closed: no frame follows.
    interface.close();
    switch (end) {
        case TransferEnd::Finished:
            reporting.out << kFinished << std::endl;
            return kExitFinished;
        case TransferEnd::InterfaceRefused:
            reporting.err << kProgram << ": " << kInterfaceRefused << '\n';
            return kExitFailed;
        case TransferEnd::Stopped:
            break;
    }
    reporting.err << kProgram << ": " << kStoppedWithStandBy << '\n';
    // Stopped is returned only after a non-zero signal was read, so this is above 128: SIGTERM,
    // signal 15, gives 143.
    return kExitBySignalBase + stopSignal.load();
}

// The interface at --device: named in the list of those plugged in, and
// opened on a handle of its own.
int runOnDevice(const Options& options, const dmx::InterfaceWatch& watch, const PacerMaker& pacers,
                const std::atomic<int>& stopSignal, const Reporting& reporting) {
    // The path is looked up before the file is read, so a wrong one fails without waiting for a
    // large file.
    const std::optional<dmx::InterfaceIdentity> chosen =
        findInterface(watch.present(), options.device);
    if (!chosen.has_value()) {
        reporting.err << kProgram << ": " << options.device << kNoInterfaceThere << '\n';
        return kExitFailed;
    }
    int status = kExitFinished;
    std::optional<firmware::FirmwareImage> image =
        loadImage(options, stopSignal, reporting, status);
    if (!image.has_value()) {
        return status;
    }
    // Opened after the read, so the interface is not held meanwhile. One unplugged since the
    // lookup shows up as a failed open here.
    dmx::DrivenInterface interface;
    const dmx::OpenResult result = interface.open(chosen->path);
    if (!result.opened()) {
        reporting.err << kProgram << ": " << options.device << ": " << whyNotOpened(*chosen, result)
                      << '\n';
        return kExitFailed;
    }
    if (chosen->productId == dmx::kKp30ProductId) {
        reporting.out << dmx::kFoundKp30Message << '\n';
    }
    const std::unique_ptr<Pacer> pacer = pacers(*chosen);
    return runOnOneInterface(interface, std::move(*image), options, *pacer, stopSignal, reporting);
}

}  // namespace

int runUpgrade(const Options& options, Pacer& pacer, const std::atomic<int>& stopSignal,
               const Reporting& reporting) {
    int status = kExitFinished;
    std::optional<firmware::FirmwareImage> image =
        loadImage(options, stopSignal, reporting, status);
    if (!image.has_value()) {
        return status;
    }
    dmx::DrivenInterface interface;
    if (!openInterface(interface, reporting)) {
        return kExitFailed;
    }
    return runOnOneInterface(interface, std::move(*image), options, pacer, stopSignal, reporting);
}

// parseCommandLine refuses combinations of these modes, so the order matters just for Options
// filled in another way: list wins over all, and all over device.
int runFlasher(const Options& options, const dmx::InterfaceWatch& watch, const PacerMaker& pacers,
               const std::atomic<int>& stopSignal, const Reporting& reporting) {
    if (options.list) {
        return listInterfaces(watch, reporting);
    }
    if (options.all) {
        return runOnEveryInterface(options, watch, pacers, stopSignal, reporting);
    }
    if (!options.device.empty()) {
        return runOnDevice(options, watch, pacers, stopSignal, reporting);
    }
    // Which interface will be used is not known until runUpgrade searches for it, so a PacerMaker
    // has to accept an empty identity.
    const std::unique_ptr<Pacer> pacer = pacers(dmx::InterfaceIdentity{});
    return runUpgrade(options, *pacer, stopSignal, reporting);
}

}  // namespace flasher
