#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "sim/virtual_hid_device.h"

namespace sim {

// What the interface reports over USB: its ids and its strings.
inline constexpr std::uint16_t kVendorId = 0x8888;
inline constexpr std::uint16_t kKp30ProductId = 0x0102;
inline constexpr std::uint16_t kClassicProductId = 0x0101;
inline constexpr wchar_t kManufacturerString[] = L"Vantrel";
inline constexpr wchar_t kProductString[] = L"USB-DMX512 Interface";

// One DMX512 frame as the interface put it on the line.
struct FrameRecord {
    Clock::time_point time;
    std::uint8_t startCode;
    Bytes dmxSlots;
};

// What the interface's DMX input receives; the info and page replies are taken
// from it.
struct DmxInput {
    std::uint8_t markCode = 0;
    std::uint8_t startCode = 0;
    std::uint16_t interval = 0;
    Bytes dmxSlots;  // as many as the frame has
};

// The USB-to-DMX interface as the tools rely on it: a frame image written by
// page reports and set-channel commands, transmit mode with start code and
// length, start commands that put a frame on the line, stand-by that stops the
// PC's frames, and receive select with info and page replies.
class VirtualDmxInterface : public VirtualHidDevice {
public:
    static constexpr std::size_t kFrameImageSize = 568;
    static constexpr std::size_t kPageSize = 142;
    static constexpr std::size_t kPageCount = 4;

    enum class Mode { StandBy, Transmit, Receive };

    // What the DMX input receives: the universe set with setDmxInput, the
    // interface's own output looped back, or a test pattern (a chase over the
    // first 32 channels, one step every 100 ms).
    enum class InputSource { Fixed, Loopback, TestPattern };

    static constexpr std::size_t kPatternChannels = 32;
    static constexpr std::chrono::milliseconds kPatternStep{100};
    static constexpr std::uint8_t kReceivedMarkCode = 12;
    static constexpr std::uint16_t kPatternInterval = 25;

    // Reports the interface's vendor id and strings with this product id,
    // unless told otherwise.
    explicit VirtualDmxInterface(std::uint16_t productId);
    explicit VirtualDmxInterface(DeviceIdentity identity);

    static DeviceIdentity interfaceIdentity(std::uint16_t productId);

    Mode mode() const;
    std::uint8_t startCode() const;
    std::uint8_t secondModeByte() const;
    std::uint16_t frameLength() const;
    std::array<std::uint8_t, kFrameImageSize> frameImage() const;

    std::vector<FrameRecord> frames() const;
    void clearFrames();
    void setFrameRecordLimit(std::size_t limit);
    // Frames put on the line since the device was made, and the newest one;
    // cheap to ask for, and kept whatever the record limit.
    std::uint64_t framesPutOnLine() const;
    std::optional<FrameRecord> lastFrame() const;

    void setDmxInput(DmxInput input);
    void setInputSource(InputSource source);
    InputSource inputSource() const;
    // The input as the receiver sees it now.
    DmxInput currentInput() const;

    // Time as the interface sees it, and as its records of reports and frames
    // carry it; tests set their own.
    void setClock(std::function<Clock::time_point()> clock);

protected:
    ReportStatus onFeatureReport(std::span<const std::uint8_t> report) override;
    ReportStatus onGetFeatureReport(std::span<std::uint8_t> reply) override;
    Clock::time_point recordTime() const override { return clock_(); }
    void onPowerLoss() override;

private:
    ReportStatus onCommand(std::span<const std::uint8_t> report);
    ReportStatus onPage(std::span<const std::uint8_t> report);
    void putFrameOnLine();
    DmxInput inputLocked() const;
    DmxInput loopedBackInput() const;
    DmxInput testPatternInput() const;
    static void writeInfoReply(const DmxInput& input, std::span<std::uint8_t> reply);
    static void writeInputSlots(const DmxInput& input, std::size_t firstSlot,
                                std::span<std::uint8_t> reply);

    std::array<std::uint8_t, kFrameImageSize> image_{};
    Mode mode_ = Mode::StandBy;
    std::uint8_t startCode_ = 0;
    std::uint8_t secondModeByte_ = 0;
    std::uint16_t frameLength_ = 0;
    std::uint16_t receiveSelector_ = 0xFFFF;
    DmxInput input_;
    InputSource inputSource_ = InputSource::Fixed;
    std::function<Clock::time_point()> clock_ = [] { return Clock::now(); };
    Clock::time_point patternStart_ = Clock::now();
    std::size_t frameRecordLimit_ = SIZE_MAX;
    std::deque<FrameRecord> frames_;
    std::uint64_t framesPutOnLine_ = 0;
    std::optional<FrameRecord> lastFrame_;
    std::optional<Clock::time_point> frameBeforeLast_;
};

}  // namespace sim
