#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct ParlecInterface;

namespace viewer {

// The viewer shows the first 128 received channels, four rows of 32.
inline constexpr int kShownChannelCount = 128;
// Room for a whole universe of received values, although one page reply
// fills only its first 144.
inline constexpr std::size_t kShownValueCount = 512;
// Both replies are read into a buffer of a page reply's size.
inline constexpr std::size_t kReplyBufferSize = 144;
inline constexpr std::size_t kInfoReplySize = 8;

// The four figures the interface measures on the signal it receives.
enum class Figure { MarkCode, StartCode, Length, Interval };
inline constexpr std::size_t kFigureCount = 4;

struct SignalFigures {
    std::uint8_t markCode = 0;
    std::uint8_t startCode = 0;
    std::uint16_t length = 0;
    std::uint16_t interval = 0;

    bool operator==(const SignalFigures&) const = default;
};

// Mark code and start code are bytes 0 and 1; length and interval follow as
// 16-bit numbers, low byte first. Bytes 6 and 7 carry nothing the viewer shows.
SignalFigures decodeInfoReply(std::span<const std::uint8_t, kInfoReplySize> reply);

struct FigureWrite {
    Figure figure;
    std::string text;

    bool operator==(const FigureWrite&) const = default;
};

struct ChannelWrite {
    int channel;  // 1 to kShownChannelCount
    std::string text;

    bool operator==(const ChannelWrite&) const = default;
};

// The texts one poll changed; every other figure and channel box keeps its text.
struct DisplayWrites {
    std::vector<FigureWrite> figures;
    std::vector<ChannelWrite> channels;

    bool operator==(const DisplayWrites&) const = default;
};

// What the viewer last showed, and which reply it asks for next. Each tick
// asks the interface for the info reply or for the page reply, in turn, and
// returns only the texts whose values differ from those last shown: a value
// that stays 0 from the start is never written, so its box stays empty. A
// failed read changes nothing, and the next tick of the same kind tries again.
class ViewerState {
public:
    DisplayWrites tick(ParlecInterface* interface);
    // The interface refused the last tick's request.
    bool refused() const { return refused_; }

private:
    void fetchInfo(ParlecInterface* interface, DisplayWrites& writes);
    void fetchPage(ParlecInterface* interface, DisplayWrites& writes);
    void advanceFetchPhase();

    std::uint8_t markCodeShown_ = 0;
    std::uint8_t startCodeShown_ = 0;
    std::array<std::uint8_t, kShownValueCount> shownValues_{};
    // The page selector of the page request: the first page, which holds the
    // shown channels.
    std::uint16_t pageIndex_ = 0;
    std::uint16_t lengthShown_ = 0;
    std::uint16_t intervalShown_ = 0;
    std::uint32_t fetchPhase_ = 0;
    bool refused_ = false;
};

}  // namespace viewer
