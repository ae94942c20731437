/*
 * Sends a checked firmware image as a series of frames, paced by calls to tick(). open() selects
 * the transmit mode and loads the idle frame; start() then loads the first data frame at once.
 * From there tick() counts down the current frame's slot, and when it runs out picks what follows:
 * more data of the block, its end frame, the next block, or the idle frame that ends the transfer.
 * Whether image_ holds a value separates a running transfer from idling.
 */
#include "firmware/upgrade_transfer.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "dmx/universe.h"
#include "parlec/parlec.h"

namespace firmware {

ProgressBarScale scaleForProgressBar(const Progress& progress) {
    constexpr auto kRangeLimit = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    if (progress.total == 0) {
        // A full bar: Qt would show a range of 0 to 0 as a busy indicator.
        return {1, 1};
    }
    const std::uint64_t sent = std::min(progress.sent, progress.total);
    unsigned shift = 0;
    // One shift for both numbers keeps their ratio. With a 32-bit int, a total of 4294967296 is
    // shifted by 2, to 1073741824.
    while ((progress.total >> shift) > kRangeLimit) {
        ++shift;
    }
    return {static_cast<int>(sent >> shift), static_cast<int>(progress.total >> shift)};
}

UpgradeTransfer::UpgradeTransfer(ParlecInterface* interface) : interface_(interface) {}

void UpgradeTransfer::open() {
    image_.reset();
    interfaceRefused_ = false;
    noteTaken(dmx::selectTransmitMode(interface_, kUpgradeStartCode, kUpgradeModeByte,
                                      static_cast<std::uint16_t>(kFrameLength)));
    loadIdleFrame();
}

void UpgradeTransfer::close() {
    image_.reset();
    ParlecInterfaceStandBy(interface_);
}

void UpgradeTransfer::start(FirmwareImage image) {
    image_ = std::move(image);
    header_ = FrameHeader{image_->fileCode()};
    progress_ = {0, image_->dataLength()};
    readPosition_ = FirmwareImage::firstBlockOffset();
    blockNumber_ = 0;
    notStarted_ = image_->dataLength();
    blockCount_ = image_->sums().sentBlockCount;
    dataFramesThroughBlock_ = 0;
    ticksElapsed_ = 0;
    startBlock();
}

TickResult UpgradeTransfer::tick() {
    if (!image_) {
        noteTaken(ParlecInterfaceTransmitStart(interface_) == PARLEC_TRANSFER_DONE);
        return TickResult::Idle;
    }
    ++ticksElapsed_;
    --tickCountdown_;
    if (tickCountdown_ > 0) {
        // With reload_ 10 and tickCountdown_ 7, three ticks of the slot are gone. Once past the
        // quiet ticks, the loaded frame is sent again on each further tick of the slot.
        if (reload_ - tickCountdown_ > kQuietTicksAfterLoad) {
            noteTaken(ParlecInterfaceTransmitStart(interface_) == PARLEC_TRANSFER_DONE);
        }
        return TickResult::InSlot;
    }
    // Must come before the load: startBlock() overwrites both with kBlockStartSlotTicks.
    tickCountdown_ = reload_ = speed_;
    return loadNextFrame();
}

void UpgradeTransfer::setSpeed(std::uint8_t slotTicks) {
    speed_ = std::clamp(slotTicks, kFastestSlotTicks, kSlowestSlotTicks);
    // A faster speed shortens the slot in progress; a slower one waits for the next frame.
    if (speed_ < tickCountdown_) {
        tickCountdown_ = speed_;
    }
}

void UpgradeTransfer::loadSealed(UpgradeFrame frame) {
    sealFrame(frame);
    noteTaken(loadFrame(interface_, frame));
}

void UpgradeTransfer::loadIdleFrame() {
    loadSealed(makeIdleFrame());
}

TickResult UpgradeTransfer::loadNextFrame() {
    if (blockRemaining() > 0) {
        loadDataFrame();
    } else if (!endFrameSent_) {
        loadBlockEndFrame();
    } else if (notStarted_ > 0) {
        // Only while data is left: blocks without data after the last one
        // with data are never started, so the fixtures get no frames for them.
        startBlock();
    } else {
        image_.reset();
        loadIdleFrame();
        return TickResult::Finished;
    }
    return TickResult::NextFrame;
}

TransferPosition UpgradeTransfer::position() const {
    if (!image_) {
        return {};
    }
    // Rounded up: 700 bytes left in chunks of 512 make 2 frames. With nothing left, chunkSize is
    // not used as a divisor.
    const std::uint64_t dataFramesLeft =
        blockRemaining() == 0 ? 0 : (blockRemaining() + block_.chunkSize - 1) / block_.chunkSize;
    const std::uint64_t framesLeft = dataFramesLeft + (endFrameSent_ ? 0 : 1);
    return {blockNumber_, blockCount_, tickCountdown_ + framesLeft * speed_ + ticksOfLaterBlocks(),
            ticksElapsed_};
}

// Each later block: its first data frame's long slot, then a slot of the
// current speed for every other data frame and for its end frame. From the
// sums the checks made, so that a tick costs the same however many blocks
// the file has.
std::uint64_t UpgradeTransfer::ticksOfLaterBlocks() const {
    const ImageSums& sums = image_->sums();
    const std::uint64_t laterBlocks = sums.sentBlockCount - blockNumber_;
    const std::uint64_t laterDataFrames = sums.sentDataFrameCount - dataFramesThroughBlock_;
    // A block of three data frames takes one long slot, two data slots and one end slot: the end
    // frame fills the first frame's place, so speed_ is multiplied by three.
    return laterBlocks * kBlockStartSlotTicks + laterDataFrames * speed_;
}

void UpgradeTransfer::startBlock() {
    ++blockNumber_;
    block_ = image_->blockAt(readPosition_);
    dataFramesThroughBlock_ += dataFramesOfBlock(block_.dataLength, block_.chunkSize);
    header_.blockCodeA = block_.codeA;
    header_.blockCodeB = block_.codeB;
    readPosition_ += kBlockHeaderSize;
    notStarted_ -= block_.dataLength;
    blockOffset_ = 0;
    loadDataFrame();
    tickCountdown_ = reload_ = kBlockStartSlotTicks;
}

void UpgradeTransfer::loadDataFrame() {
    // A block of 1200 bytes with chunks of 512 goes out as 512, 512 and 176.
    const std::uint32_t length = std::min<std::uint32_t>(block_.chunkSize, blockRemaining());
    loadSealed(
        makeDataFrame(header_, blockOffset_, image_->bytes().subspan(readPosition_, length)));
    // After the last chunk this is the next block's header, where startBlock() reads.
    readPosition_ += length;
    blockOffset_ += length;
    progress_.sent += length;
    // Also cleared for a length of 0, so an empty block still gets its end frame.
    endFrameSent_ = false;
}

void UpgradeTransfer::loadBlockEndFrame() {
    loadSealed(makeBlockEndFrame(header_, block_.dataLength, block_.endValue));
    endFrameSent_ = true;
}

}  // namespace firmware
