/*
 * Acts as a DMX interface behind the virtual HID device: it takes feature reports and keeps a
 * frame image, a mode and the frames it puts on the line. Command reports set the mode, single
 * channels or the receive selector, page reports fill the image, and either kind can start a
 * frame, which goes out only in transmit mode. Reads answer from the DMX input, which is a fixed
 * one, the last frame sent or a moving test pattern. The public accessors lock the mutex
 * themselves; the helpers they share do not.
 */
#include "sim/virtual_dmx_interface.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

namespace sim {

namespace {

constexpr std::uint8_t kCommandReportId = 1;
constexpr std::uint8_t kPageReportId = 2;
constexpr std::size_t kCommandReportSize = 8;
constexpr std::size_t kPageReportSize = 144;
constexpr std::size_t kPageHeaderSize = 2;
// The top bit of a page report's second byte asks for a frame after the page is stored, and the
// lower seven bits are the page number: 0x82 is page 2 with a start.
constexpr std::uint8_t kStartFlag = 0x80;
constexpr std::uint8_t kPageNumberMask = 0x7F;
// As receive selector, it makes a command-sized read return the input's figures instead of its
// slots.
constexpr std::uint16_t kInfoSelector = 0xFFFF;
constexpr std::size_t kUniverseSlots = 512;

constexpr std::uint8_t kStandBy = 0x55;
constexpr std::uint8_t kTransmitMode = 0xA5;
constexpr std::uint8_t kReceiveSelect = 0xAA;
constexpr std::uint8_t kSetChannel = 0xAB;
constexpr std::uint8_t kStartWithChannel = 0xAC;
constexpr std::uint8_t kStart = 0xBA;

// Words in the reports come low byte first: 0x00, 0x02 is 512. The setup frames' addresses have
// the opposite order.
std::uint16_t word(std::uint8_t low, std::uint8_t high) {
    return static_cast<std::uint16_t>(low | (high << 8));
}

// The last byte must be the sum of the seven before it, modulo 256. For 01 A5 FE 00 00 02 00 the
// sum is 0x1A6, so the eighth byte has to be A6.
bool checksumMatches(std::span<const std::uint8_t> report) {
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i + 1 < kCommandReportSize; ++i) {
        sum = static_cast<std::uint8_t>(sum + report[i]);
    }
    return sum == report[kCommandReportSize - 1];
}

}  // namespace

DeviceIdentity VirtualDmxInterface::interfaceIdentity(std::uint16_t productId) {
    return {kVendorId, productId, kManufacturerString, kProductString};
}

VirtualDmxInterface::VirtualDmxInterface(std::uint16_t productId)
    : VirtualDmxInterface(interfaceIdentity(productId)) {}

VirtualDmxInterface::VirtualDmxInterface(DeviceIdentity identity)
    : VirtualHidDevice(std::move(identity)) {}

VirtualDmxInterface::Mode VirtualDmxInterface::mode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

std::uint8_t VirtualDmxInterface::startCode() const {
    std::lock_guard lock(mutex_);
    return startCode_;
}

std::uint8_t VirtualDmxInterface::secondModeByte() const {
    std::lock_guard lock(mutex_);
    return secondModeByte_;
}

std::uint16_t VirtualDmxInterface::frameLength() const {
    std::lock_guard lock(mutex_);
    return frameLength_;
}

std::array<std::uint8_t, VirtualDmxInterface::kFrameImageSize> VirtualDmxInterface::frameImage()
    const {
    std::lock_guard lock(mutex_);
    return image_;
}

std::vector<FrameRecord> VirtualDmxInterface::frames() const {
    std::lock_guard lock(mutex_);
    return {frames_.begin(), frames_.end()};
}

void VirtualDmxInterface::clearFrames() {
    std::lock_guard lock(mutex_);
    frames_.clear();
}

void VirtualDmxInterface::setFrameRecordLimit(std::size_t limit) {
    std::lock_guard lock(mutex_);
    frameRecordLimit_ = limit;
    // Applied at once, so a lower limit also shortens what is already recorded. With a limit of 0
    // no further frames are recorded, though they are still counted and kept as the last frame.
    dropOldest(frames_, frameRecordLimit_);
}

std::uint64_t VirtualDmxInterface::framesPutOnLine() const {
    std::lock_guard lock(mutex_);
    return framesPutOnLine_;
}

std::optional<FrameRecord> VirtualDmxInterface::lastFrame() const {
    std::lock_guard lock(mutex_);
    return lastFrame_;
}

void VirtualDmxInterface::setDmxInput(DmxInput input) {
    std::lock_guard lock(mutex_);
    // Seen by readers only while the source is Fixed; the other sources leave it in place for a
    // later switch back.
    input_ = std::move(input);
}

void VirtualDmxInterface::setInputSource(InputSource source) {
    std::lock_guard lock(mutex_);
    inputSource_ = source;
    // The test pattern begins at its first step each time a source is set.
    patternStart_ = clock_();
}

VirtualDmxInterface::InputSource VirtualDmxInterface::inputSource() const {
    std::lock_guard lock(mutex_);
    return inputSource_;
}

DmxInput VirtualDmxInterface::currentInput() const {
    std::lock_guard lock(mutex_);
    return inputLocked();
}

void VirtualDmxInterface::setClock(std::function<Clock::time_point()> clock) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
    // The start has to be taken from the new clock, as times of two clocks can't be subtracted
    // from each other.
    patternStart_ = clock_();
}

// Takes no lock itself; currentInput holds the mutex around it.
DmxInput VirtualDmxInterface::inputLocked() const {
    switch (inputSource_) {
        case InputSource::Loopback:
            return loopedBackInput();
        case InputSource::TestPattern:
            return testPatternInput();
        case InputSource::Fixed:
            break;
    }
    return input_;
}

DmxInput VirtualDmxInterface::loopedBackInput() const {
    DmxInput input;
    input.markCode = kReceivedMarkCode;
    if (!lastFrame_.has_value()) {
        return input;  // nothing on the line: nothing received
    }
    input.startCode = lastFrame_->startCode;
    input.dmxSlots = lastFrame_->dmxSlots;
    // An interval needs two frames, so after the first one the field keeps its default.
    if (frameBeforeLast_.has_value()) {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(lastFrame_->time -
                                                                               *frameBeforeLast_);
        // Limited to what the 16-bit field holds: frames 25 ms apart give 25, a gap of 70000 ms
        // gives 65535, and a clock that went back gives 0.
        input.interval = static_cast<std::uint16_t>(
            std::clamp<std::int64_t>(gap.count(), 0, std::numeric_limits<std::uint16_t>::max()));
    }
    return input;
}

// A dot running over the first 32 channels with a fading tail.
DmxInput VirtualDmxInterface::testPatternInput() const {
    constexpr std::array<std::uint8_t, 4> kTail{255, 128, 64, 32};
    DmxInput input;
    input.markCode = kReceivedMarkCode;
    input.interval = kPatternInterval;
    input.dmxSlots.assign(kUniverseSlots, 0);
    // Whole steps since the start, so the dot stands still within a step.
    const auto steps = (clock_() - patternStart_) / kPatternStep;
    // A clock behind the start gives a negative count, which is held at 0 before the cast to an
    // unsigned type.
    const std::size_t head =
        static_cast<std::size_t>(std::max<std::int64_t>(steps, 0)) % kPatternChannels;
    for (std::size_t behind = 0; behind < kTail.size(); ++behind) {
        // Adding the channel count first keeps the unsigned subtraction from going below zero.
        // With 32 channels, head 1 and behind 3 this is channel 30, so the tail wraps round to the
        // end.
        input.dmxSlots[(head + kPatternChannels - behind) % kPatternChannels] = kTail[behind];
    }
    return input;
}

ReportStatus VirtualDmxInterface::onFeatureReport(std::span<const std::uint8_t> report) {
    // Both length and ID must fit; testing the length first also keeps report[0] from being read
    // in an empty report.
    if (report.size() == kCommandReportSize && report[0] == kCommandReportId) {
        return onCommand(report);
    }
    if (report.size() == kPageReportSize && report[0] == kPageReportId) {
        return onPage(report);
    }
    return ReportStatus::Malformed;
}

// What the host set is gone: the frame image, the mode and its figures. What
// the line carried (the records) and the DMX input stay, as they are not the
// interface's.
void VirtualDmxInterface::onPowerLoss() {
    image_.fill(0);
    mode_ = Mode::StandBy;
    startCode_ = 0;
    secondModeByte_ = 0;
    frameLength_ = 0;
    receiveSelector_ = kInfoSelector;
}

ReportStatus VirtualDmxInterface::onCommand(std::span<const std::uint8_t> report) {
    // Checked before anything is changed, so a report with a bad sum leaves mode, image and
    // selector as they were.
    if (!checksumMatches(report)) {
        return ReportStatus::BadChecksum;
    }
    const std::uint8_t code = report[1];
    switch (code) {
        case kStandBy:
            // Only the mode changes: the image, start code and length stay, and starts are ignored
            // until a transmit command comes.
            mode_ = Mode::StandBy;
            break;
        case kTransmitMode:
            mode_ = Mode::Transmit;
            startCode_ = report[2];
            secondModeByte_ = report[3];
            // Taken as sent, even beyond the image's size; putFrameOnLine deals with the excess.
            frameLength_ = word(report[4], report[5]);
            break;
        case kReceiveSelect:
            mode_ = Mode::Receive;
            receiveSelector_ = word(report[2], report[3]);
            break;
        case kSetChannel:
        case kStartWithChannel: {
            const std::uint16_t index = word(report[2], report[3]);
            // An index outside the image changes no channel, but kStartWithChannel still starts
            // the frame. The image can be changed in every mode.
            if (index < image_.size()) {
                image_[index] = report[4];
            }
            if (code == kStartWithChannel) {
                putFrameOnLine();
            }
            break;
        }
        case kStart:
            putFrameOnLine();
            break;
        default:
            break;  // codes the interface does not know are taken and ignored
    }
    return ReportStatus::Accepted;
}

ReportStatus VirtualDmxInterface::onPage(std::span<const std::uint8_t> report) {
    const std::uint8_t page = report[1] & kPageNumberMask;
    // A page number past the last one stores nothing, yet the report is accepted and its start
    // flag still counts.
    if (page < kPageCount) {
        std::copy_n(report.begin() + kPageHeaderSize, kPageSize, image_.begin() + page * kPageSize);
    }
    if ((report[1] & kStartFlag) != 0) {
        putFrameOnLine();
    }
    return ReportStatus::Accepted;
}

void VirtualDmxInterface::putFrameOnLine() {
    // Outside transmit mode a start has no effect: nothing is counted, recorded or kept as the
    // last frame.
    if (mode_ != Mode::Transmit) {
        return;
    }
    ++framesPutOnLine_;
    if (lastFrame_.has_value()) {
        // The old time must be saved before the record is overwritten below, as the loopback's
        // interval is the difference between the two.
        frameBeforeLast_ = lastFrame_->time;
    } else {
        lastFrame_.emplace();
    }
    // The last frame's slots are overwritten in place: a frame put on the line
    // allocates nothing unless the frames are recorded, as the interface's
    // every frame runs on the console's tick.
    FrameRecord& last = *lastFrame_;
    last.time = clock_();
    last.startCode = startCode_;
    // A frame length of 2 takes the first two image bytes. A length beyond the image takes all of
    // it, and the resize below fills the rest with 0.
    const std::size_t fromImage = std::min<std::size_t>(frameLength_, image_.size());
    last.dmxSlots.assign(image_.begin(), image_.begin() + static_cast<std::ptrdiff_t>(fromImage));
    last.dmxSlots.resize(frameLength_, 0);
    if (frameRecordLimit_ > 0) {
        frames_.push_back(last);
        dropOldest(frames_, frameRecordLimit_);
    }
}

ReportStatus VirtualDmxInterface::onGetFeatureReport(std::span<std::uint8_t> reply) {
    if (reply.empty()) {
        return ReportStatus::Malformed;
    }
    // Read first, because the reply is written over the same buffer, its first byte included.
    const std::uint8_t reportId = reply[0];
    if (reportId == kCommandReportId && reply.size() == kCommandReportSize) {
        if (receiveSelector_ == kInfoSelector) {
            writeInfoReply(inputLocked(), reply);
        } else {
            // Here the selector is the first slot itself: selector 3 returns slots 3 to 10 in the
            // eight bytes.
            writeInputSlots(inputLocked(), receiveSelector_, reply);
        }
        return ReportStatus::Accepted;
    }
    if (reportId == kPageReportId && reply.size() == kPageReportSize) {
        // For a page-sized read the same selector counts pages, so it is multiplied by the page
        // size to find the first slot.
        writeInputSlots(inputLocked(), static_cast<std::size_t>(receiveSelector_) * kPageSize,
                        reply);
        return ReportStatus::Accepted;
    }
    return ReportStatus::Malformed;
}

void VirtualDmxInterface::writeInfoReply(const DmxInput& input, std::span<std::uint8_t> reply) {
    const auto length = static_cast<std::uint16_t>(input.dmxSlots.size());
    // Clears what the caller left in the buffer, so the two bytes after the interval go back as 0.
    std::fill(reply.begin(), reply.end(), std::uint8_t{0});
    reply[0] = input.markCode;
    reply[1] = input.startCode;
    // Low byte first, as in the commands: 512 slots give 0x00, 0x02.
    reply[2] = static_cast<std::uint8_t>(length & 0xFF);
    reply[3] = static_cast<std::uint8_t>(length >> 8);
    reply[4] = static_cast<std::uint8_t>(input.interval & 0xFF);
    reply[5] = static_cast<std::uint8_t>(input.interval >> 8);
}

void VirtualDmxInterface::writeInputSlots(const DmxInput& input, std::size_t firstSlot,
                                          std::span<std::uint8_t> reply) {
    // Slots fill the reply from byte 0, with no report ID in front. Those past the end of the
    // input read as 0: from slot 510 of 512, an eight-byte reply holds two slots and six zeros.
    for (std::size_t i = 0; i < reply.size(); ++i) {
        const std::size_t slot = firstSlot + i;
        reply[i] = slot < input.dmxSlots.size() ? input.dmxSlots[slot] : 0;
    }
}

}  // namespace sim
