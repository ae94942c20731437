#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "dmx/driven_interface.h"
#include "firmware/firmware_image.h"
#include "firmware/upgrade_transfer.h"
#include "flasher/flasher.h"
#include "parlec/parlec.h"

// What the runs on one interface and on several share: the texts, the file's
// load, and the paced transfer itself.
namespace flasher {

inline constexpr char kProgram[] = "ostrum-upgrade";
inline constexpr char kFinished[] = "Firmware upgrade finish!";
inline constexpr char kInterfaceRefused[] =
    "the interface refused a transfer (was it unplugged?); the upgrade did not finish and must "
    "be started again";
inline constexpr char kInterfacePulled[] =
    "the interface was pulled out; the upgrade did not finish and must be started again";
inline constexpr char kStoppedWithStandBy[] =
    "stopped at a frame boundary before the upgrade finished; the interface is in stand-by";

// The firmware's messages are a headline and a reason on a line of their own;
// on the command line they make one line.
std::string oneLine(std::string text);

// "Cound not find USB to DMX device" and why, on `reporting.err`.
void sayNoInterfaceFound(const Reporting& reporting);

// Reads and checks the file as the dialog does. On a refusal or a stop during
// the read it says so on `reporting.err`, sets `status` and returns nullopt.
std::optional<firmware::FirmwareImage> loadImage(const Options& options,
                                                 const std::atomic<int>& stopSignal,
                                                 const Reporting& reporting, int& status);

// Where one transfer shows how far it is.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // After a tick; `force` draws at once on a terminal too.
    virtual void update(const firmware::UpgradeTransfer& transfer, bool force = false) = 0;
    // The transfer has sent its last frame.
    virtual void finished(const firmware::UpgradeTransfer& transfer) = 0;
};

// Where a progress display writes: one line redrawn in place on a terminal,
// lines appended elsewhere.
class LineWriter {
public:
    virtual ~LineWriter() = default;
    virtual void redraw(const std::string& line) = 0;
    virtual void append(const std::string& line) = 0;
};

// Shows one transfer's progress: redrawn at most every few ticks on a
// terminal, a line per block elsewhere, so a log stays short.
class ProgressDisplay : public ProgressSink {
public:
    ProgressDisplay(bool terminal, LineWriter& writer) : terminal_(terminal), writer_(writer) {}

    void update(const firmware::UpgradeTransfer& transfer, bool force = false) override;
    // The bar shows the transfer whole.
    void finished(const firmware::UpgradeTransfer& transfer) override;
    // Where the transfer stood at its last tick.
    firmware::TransferPosition lastPosition() const { return lastPosition_; }

private:
    bool terminal_;
    LineWriter& writer_;
    int ticksSinceRedraw_ = 0;
    std::size_t lastBlockShown_ = 0;
    firmware::TransferPosition lastPosition_;
};

enum class TransferEnd { Finished, InterfaceRefused, Stopped };

// Puts `interface` into upgrade output and sends `image` at the speed the
// dialog's Speed shows as `shownSpeed`, tick by tick, until it finishes, the
// interface refuses a transfer or `stopSignal` becomes non-zero. A refused
// frame never reached the fixtures and is not sent again, so the transfer
// ends there and never goes on by itself; the interface hears of the refusal.
// The interface is left as it is: the caller puts it into stand-by.
TransferEnd sendImage(dmx::DrivenInterface& interface, firmware::FirmwareImage image,
                      int shownSpeed, Pacer& pacer, const std::atomic<int>& stopSignal,
                      ProgressSink& progress);

}  // namespace flasher
