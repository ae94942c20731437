#include "flasher/several_interfaces.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

#include "dmx/interface_ids.h"
#include "dmx/interface_lock.h"
#include "firmware/firmware_image.h"
#include "flasher/paced_transfer.h"
#include "flasher/search_verdict.h"
#include "parlec/parlec.h"

namespace flasher {

namespace {

constexpr int kIdDigits = 4;

std::string productName(const dmx::InterfaceIdentity& identity) {
    if (identity.productId == dmx::kKp30ProductId) {
        return "KP-30";
    }
    std::ostringstream name;
    name << "USB " << std::hex << std::setfill('0') << std::setw(kIdDigits) << identity.vendorId
         << ':' << std::setw(kIdDigits) << identity.productId;
    return name.str();
}

bool samePlace(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// The lines of every interface's progress. On a terminal each interface has
// a line of its own, redrawn in place, with the cursor kept below the last;
// elsewhere each progress line is appended with the interface's label before
// it. The threads of the interfaces take turns at the output.
class ProgressBoard {
public:
    ProgressBoard(const Reporting& reporting, const std::vector<std::string>& labels)
        : reporting_(reporting), shownLengths_(labels.size(), 0) {
        std::size_t width = 0;
        for (const std::string& label : labels) {
            width = std::max(width, label.size());
        }
        for (const std::string& label : labels) {
            // Bars line up under each other on a terminal.
            prefixes_.push_back(label + ": " +
                                std::string(reporting.terminal ? width - label.size() : 0, ' '));
        }
        if (reporting_.terminal) {
            for (const std::string& prefix : prefixes_) {
                reporting_.out << prefix << '\n';
            }
            reporting_.out << std::flush;
        }
    }

    void redraw(std::size_t line, const std::string& text) {
        const std::lock_guard lock(mutex_);
        const std::string shown = prefixes_[line] + text;
        const std::size_t blanks =
            shownLengths_[line] > shown.size() ? shownLengths_[line] - shown.size() : 0;
        const std::size_t up = prefixes_.size() - line;
        // Up to the line, over it, and back down below the last one.
        reporting_.out << "\x1b[" << up << "A\r" << shown << std::string(blanks, ' ') << "\x1b["
                       << up << "B\r" << std::flush;
        shownLengths_[line] = shown.size();
    }

    void append(std::size_t line, const std::string& text) {
        const std::lock_guard lock(mutex_);
        reporting_.out << prefixes_[line] << text << std::endl;
    }

private:
    const Reporting& reporting_;
    std::vector<std::string> prefixes_;
    std::vector<std::size_t> shownLengths_;
    std::mutex mutex_;
};

class BoardLineWriter : public LineWriter {
public:
    BoardLineWriter(ProgressBoard& board, std::size_t line) : board_(board), line_(line) {}
    void redraw(const std::string& text) override { board_.redraw(line_, text); }
    void append(const std::string& text) override { board_.append(line_, text); }

private:
    ProgressBoard& board_;
    std::size_t line_;
};

// One interface of an --all run, and how its transfer ended.
struct InterfaceRun {
    dmx::InterfaceIdentity identity;
    std::string label;
    // Closed by the interface's thread; null when it did not open.
    std::unique_ptr<dmx::DrivenInterface> interface;
    std::optional<firmware::FirmwareImage> image;
    std::unique_ptr<Pacer> pacer;
    std::string notOpened;  // why, when the interface could not be opened
    TransferEnd end = TransferEnd::Stopped;
    firmware::TransferPosition lastPosition;
};

// Every interface sends its own copy of the file: the transfer keeps the
// image it sends. The bytes passed the checks once, so they pass again.
firmware::FirmwareImage copyOf(const Options& options, const firmware::FirmwareImage& image) {
    return std::get<firmware::FirmwareImage>(
        firmware::checkFirmwareBytes(options.file, image.bytes()));
}

// Opens every interface from this thread, before any transfer runs, so that
// the device search's set-up happens once and in order.
std::vector<InterfaceRun> openEvery(const std::vector<dmx::InterfaceIdentity>& interfaces,
                                    const firmware::FirmwareImage& image, const Options& options,
                                    const PacerMaker& pacers) {
    std::vector<InterfaceRun> runs;
    for (const dmx::InterfaceIdentity& identity : interfaces) {
        InterfaceRun run;
        run.identity = identity;
        run.label = interfaceLabel(identity);
        auto interface = std::make_unique<dmx::DrivenInterface>();
        const dmx::OpenResult result = interface->open(identity.path);
        if (!result.opened()) {
            run.notOpened = whyNotOpened(identity, result);
        } else {
            run.interface = std::move(interface);
            run.image = copyOf(options, image);
            run.pacer = pacers(identity);
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

bool stillPlugged(const std::vector<dmx::InterfaceIdentity>& presentNow,
                  const dmx::InterfaceIdentity& identity) {
    return std::any_of(presentNow.begin(), presentNow.end(),
                       [&identity](const dmx::InterfaceIdentity& present) {
                           return present.path == identity.path;
                       });
}

// How the interface's transfer ended, on the result lines.
// `presentNow` tells a pulled interface (gone, or back at another path) from
// one that refused a transfer while it stayed plugged in.
int reportEnds(const std::vector<InterfaceRun>& runs,
               const std::vector<dmx::InterfaceIdentity>& presentNow,
               const std::atomic<int>& stopSignal, const Reporting& reporting) {
    bool allFinished = true;
    for (const InterfaceRun& run : runs) {
        if (!run.notOpened.empty()) {
            reporting.err << kProgram << ": " << run.label << ": " << run.notOpened
                          << "; nothing was sent to it\n";
            allFinished = false;
            continue;
        }
        switch (run.end) {
            case TransferEnd::Finished:
                reporting.out << run.label << ": " << kFinished << '\n';
                break;
            case TransferEnd::InterfaceRefused:
                reporting.err << kProgram << ": " << run.label << ": "
                              << (stillPlugged(presentNow, run.identity) ? kInterfaceRefused
                                                                         : kInterfacePulled)
                              << " (it stopped in block " << run.lastPosition.block << '/'
                              << run.lastPosition.blockCount << ")\n";
                allFinished = false;
                break;
            case TransferEnd::Stopped:
                reporting.err << kProgram << ": " << run.label << ": " << kStoppedWithStandBy
                              << '\n';
                allFinished = false;
                break;
        }
    }
    reporting.out << std::flush;
    if (const int signal = stopSignal.load(); signal != 0) {
        return kExitBySignalBase + signal;
    }
    return allFinished ? kExitFinished : kExitFailed;
}

}  // namespace

std::string listLine(const dmx::InterfaceIdentity& identity) {
    std::string line = identity.path + "  " + productName(identity);
    if (!identity.product.empty()) {
        line += " \"" + identity.product + '"';
    }
    if (!identity.port.empty()) {
        line += "  USB port " + identity.port;
    }
    if (!identity.serial.empty()) {
        line += "  serial " + identity.serial;
    }
    return line;
}

std::string interfaceLabel(const dmx::InterfaceIdentity& identity) {
    if (!identity.port.empty()) {
        return identity.path + " (USB port " + identity.port + ')';
    }
    if (!identity.serial.empty()) {
        return identity.path + " (serial " + identity.serial + ')';
    }
    return identity.path;
}

std::optional<dmx::InterfaceIdentity> findInterface(
    const std::vector<dmx::InterfaceIdentity>& interfaces, const std::string& path) {
    for (const dmx::InterfaceIdentity& identity : interfaces) {
        if (identity.path == path || samePlace(identity.path, path)) {
            return identity;
        }
    }
    return std::nullopt;
}

std::string whyNotOpened(const dmx::InterfaceIdentity& identity, const dmx::OpenResult& result) {
    if (result.outcome == dmx::OpenOutcome::InUse) {
        return result.message;
    }
    if (deviceFileRefused(identity.path)) {
        return "this user may not open it: install the udev rule 70-ostrum.rules (see the "
               "README), then unplug the interface and plug it in again";
    }
    if (!result.opened() && !reportsTheExpectedStrings(identity)) {
        return stringsNotTheInterfaces(identity);
    }
    if (result.outcome == dmx::OpenOutcome::StringsUnreadable) {
        return "it did not identify itself with the expected USB strings (see the README's "
               "troubleshooting)";
    }
    return "it could not be opened (was it unplugged?)";
}

namespace {

// "  (in use by ostrum (pid 4242))" for an interface another program holds;
// looking takes the lock for a moment only.
std::string inUseMark(const dmx::InterfaceIdentity& identity) {
    const dmx::LockAttempt attempt = dmx::lockInterface(identity.path);
    if (!attempt.refused) {
        return {};
    }
    return "  (in use by " +
           (attempt.holder.empty() ? std::string("another program") : attempt.holder) + ')';
}

}  // namespace

// Only what the device search takes is listed, so that every path listed
// works with --device; an interface with the right ids that it passes over is
// named on standard error with the reason.
int listInterfaces(const dmx::InterfaceWatch& watch, const Reporting& reporting) {
    const std::vector<dmx::InterfaceIdentity> interfaces = watch.present();
    if (interfaces.empty()) {
        sayNoInterfaceFound(reporting);
        return kExitFailed;
    }
    const std::vector<std::string> taken = pathsTheSearchTakes();
    bool anyTaken = false;
    for (const dmx::InterfaceIdentity& identity : interfaces) {
        if (const std::optional<std::string> why = whyNotTaken(identity, taken)) {
            reporting.err << kProgram << ": " << listLine(identity) << ": not taken: " << *why
                          << '\n';
        } else {
            reporting.out << listLine(identity) << inUseMark(identity) << '\n';
            anyTaken = true;
        }
    }
    reporting.out << std::flush;
    reporting.err << std::flush;
    return anyTaken ? kExitFinished : kExitFailed;
}

int runOnEveryInterface(const Options& options, const dmx::InterfaceWatch& watch,
                        const PacerMaker& pacers, const std::atomic<int>& stopSignal,
                        const Reporting& reporting) {
    int status = kExitFinished;
    std::optional<firmware::FirmwareImage> image =
        loadImage(options, stopSignal, reporting, status);
    if (!image.has_value()) {
        return status;
    }
    const std::vector<dmx::InterfaceIdentity> interfaces = watch.present();
    if (interfaces.empty()) {
        sayNoInterfaceFound(reporting);
        return kExitFailed;
    }
    std::vector<InterfaceRun> runs = openEvery(interfaces, *image, options, pacers);

    std::vector<std::string> labels;
    for (const InterfaceRun& run : runs) {
        labels.push_back(run.label);
    }
    ProgressBoard board(reporting, labels);
    std::vector<std::thread> threads;
    for (std::size_t line = 0; line < runs.size(); ++line) {
        InterfaceRun& run = runs[line];
        if (run.interface == nullptr) {
            BoardLineWriter writer(board, line);
            if (reporting.terminal) {
                writer.redraw(run.notOpened);
            } else {
                writer.append(run.notOpened);
            }
            continue;
        }
        threads.emplace_back([&run, &board, line, &options, &stopSignal, &reporting] {
            BoardLineWriter writer(board, line);
            ProgressDisplay display(reporting.terminal, writer);
            run.end = sendImage(*run.interface, std::move(*run.image), options.speed, *run.pacer,
                                stopSignal, display);
            run.lastPosition = display.lastPosition();
            // Stand-by at once: a finished line need not wait for the others.
            run.interface->close();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return reportEnds(runs, watch.present(), stopSignal, reporting);
}

}  // namespace flasher
