#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "firmware/firmware_image.h"
#include "firmware/upgrade_frame.h"

namespace firmware {

// The interface sends upgrade frames with a start code of their own.
inline constexpr std::uint8_t kUpgradeStartCode = 0xF9;
inline constexpr std::uint8_t kUpgradeModeByte = 6;

// The transfer is paced by ticks of this period; nothing comes back from the
// fixtures, so time is all that tells them a frame is done.
inline constexpr std::chrono::milliseconds kTickPeriod{35};

// A frame's slot is the number of ticks it stays loaded. It is not started on
// the first two ticks after it was loaded, and started on every other tick of
// its slot. A block's first frame keeps a long slot of its own, whatever the
// speed.
inline constexpr std::uint8_t kQuietTicksAfterLoad = 2;
inline constexpr std::uint8_t kBlockStartSlotTicks = 86;
inline constexpr std::uint8_t kFastestSlotTicks = 5;
inline constexpr std::uint8_t kSlowestSlotTicks = 104;

// The speed as the technician sets it: a slider of positions 1 to 100 that
// shows 101 - position (100 at the left end, 1 at the right) and gives slots
// of position + 4 ticks, so the higher the value shown, the faster.
inline constexpr int kSliderFirstPosition = 1;
inline constexpr int kSliderLastPosition = 100;
inline constexpr int kShownSpeedAtFirstPosition = 100;

constexpr std::uint8_t slotTicksForSliderPosition(int position) {
    return static_cast<std::uint8_t>(position - kSliderFirstPosition + kFastestSlotTicks);
}
constexpr int shownSpeedForSliderPosition(int position) {
    return kShownSpeedAtFirstPosition + kSliderFirstPosition - position;
}
// For a caller that takes the shown value (1 to 100) as the speed.
constexpr std::uint8_t slotTicksForShownSpeed(int shown) {
    return slotTicksForSliderPosition(shownSpeedForSliderPosition(shown));
}

// Data bytes loaded so far, of all the file's data.
struct Progress {
    std::uint64_t sent = 0;
    std::uint64_t total = 0;
};

// Progress in the int range a progress bar takes. A total beyond that range is
// scaled down; a total of 0 gives a range of 0 to 1, never the 0 to 0 that
// progress bars show as busy.
struct ProgressBarScale {
    int value = 0;
    int maximum = 0;
};
ProgressBarScale scaleForProgressBar(const Progress& progress);

// Where a transfer stands, for a progress display: the block being sent (1 to
// blockCount; 0 when idle), the ticks left until it finishes at the current
// speed, and the ticks it has run so far.
struct TransferPosition {
    std::size_t block = 0;
    std::size_t blockCount = 0;
    std::uint64_t ticksLeft = 0;
    std::uint64_t ticksElapsed = 0;
};

enum class TickResult {
    Idle,       // no transfer runs: the idle frame went out once more
    InSlot,     // the current frame's slot goes on
    NextFrame,  // the transfer loaded its next frame
    Finished,   // the transfer has ended and the idle frame is loaded
};

// Sends a firmware image to the fixtures on the line, paced by tick(), which
// the owner calls every kTickPeriod. Between transfers the idle frame is on
// the line. The transfer owns the image it sends until it finishes, a new one
// is started, or it is closed.
class UpgradeTransfer {
public:
    // Drives the interface of this handle (on null, every transfer fails).
    explicit UpgradeTransfer(ParlecInterface* interface);

    // Puts the interface into upgrade output and loads the idle frame.
    void open();
    // Drops a running transfer and puts the interface into stand-by.
    void close();

    // Starts sending `image` from its first block, dropping a running transfer;
    // the first frame is loaded at once.
    void start(FirmwareImage image);
    TickResult tick();

    // Slot length in ticks for the frames to come, kFastestSlotTicks to
    // kSlowestSlotTicks. A shorter one also cuts the current slot short.
    void setSpeed(std::uint8_t slotTicks);
    std::uint8_t speed() const { return speed_; }

    bool running() const { return image_.has_value(); }
    // Whether the interface has refused a transfer since open(). The transfer
    // itself goes on regardless, as the dialog's does without an interface;
    // the command-line flasher stops on it, so that no script is told of an
    // upgrade whose frames never reached the line.
    bool interfaceRefused() const { return interfaceRefused_; }
    Progress progress() const { return progress_; }
    TransferPosition position() const;

private:
    void noteTaken(bool taken) { interfaceRefused_ = interfaceRefused_ || !taken; }
    void loadSealed(UpgradeFrame frame);
    void loadIdleFrame();
    void startBlock();
    void loadDataFrame();
    void loadBlockEndFrame();
    TickResult loadNextFrame();
    std::uint32_t blockRemaining() const { return block_.dataLength - blockOffset_; }
    std::uint64_t ticksOfLaterBlocks() const;

    ParlecInterface* interface_;
    std::optional<FirmwareImage> image_;
    std::size_t readPosition_ = 0;  // in the image: the next data byte or block header
    std::size_t blockNumber_ = 0;   // of the current block, from 1
    std::size_t blockCount_ = 0;    // of the blocks that will be sent
    std::uint64_t notStarted_ = 0;  // data bytes of the blocks not yet started
    std::uint64_t dataFramesThroughBlock_ = 0;  // of the blocks up to the current one
    std::uint64_t ticksElapsed_ = 0;
    FrameHeader header_;
    std::uint8_t tickCountdown_ = 0;
    std::uint8_t reload_ = 0;  // the current slot's length
    std::uint8_t speed_ = kFastestSlotTicks;
    BlockHeader block_;
    std::uint32_t blockOffset_ = 0;  // data bytes of the block loaded so far
    Progress progress_;
    bool endFrameSent_ = false;
    bool interfaceRefused_ = false;
};

}  // namespace firmware
