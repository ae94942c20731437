/*
 * Fetches the two kinds of reply in turn and reduces each to the texts that changed. tick runs one
 * fetch, which compares the reply with the values last shown, records the new ones and adds a
 * write for each difference, then switches the phase for the next tick. A refused fetch leaves the
 * shown values as they were.
 */
#include "viewer/viewer_state.h"

#include <algorithm>

#include "dmx/byte_order.h"
#include "parlec/parlec.h"

namespace viewer {

namespace {

constexpr std::uint32_t kInfoPhase = 0;
constexpr std::uint32_t kPagePhase = 1;

constexpr std::size_t kMarkCodeByte = 0;
constexpr std::size_t kStartCodeByte = 1;
constexpr std::size_t kLengthLowByte = 2;
constexpr std::size_t kIntervalLowByte = 4;

// The library fills the buffers by its own sizes, so a differing size must stop the build. The
// third check keeps the channel loop inside a page reply.
static_assert(kReplyBufferSize == PARLEC_PAGE_REPLY_SIZE);
static_assert(kInfoReplySize == PARLEC_INFO_REPLY_SIZE);
static_assert(kShownChannelCount <= static_cast<int>(kReplyBufferSize));

using ReplyBuffer = std::array<std::uint8_t, kReplyBufferSize>;

// Bytes 0x01, 0x02 from lowByte on give 0x0201, which is 513.
std::uint16_t wordAt(std::span<const std::uint8_t, kInfoReplySize> reply, std::size_t lowByte) {
    return dmx::getLittleEndian16(reply, lowByte);
}

// Figures are shown as unsigned decimal numbers, exactly as received.
template <typename Value>
void noteFigure(std::vector<FigureWrite>& writes, Figure figure, Value& shown, Value received) {
    if (received == shown) {
        return;
    }
    shown = received;
    // A byte is promoted to int here, so 65 becomes the text "65" and not a letter.
    writes.push_back({figure, std::to_string(received)});
}

}  // namespace

SignalFigures decodeInfoReply(std::span<const std::uint8_t, kInfoReplySize> reply) {
    return {reply[kMarkCodeByte], reply[kStartCodeByte], wordAt(reply, kLengthLowByte),
            wordAt(reply, kIntervalLowByte)};
}

DisplayWrites ViewerState::tick(ParlecInterface* interface) {
    DisplayWrites writes;
    if (fetchPhase_ == kInfoPhase) {
        fetchInfo(interface, writes);
    } else {
        fetchPage(interface, writes);
    }
    // The phase moves on even after a refusal, so a refused info request is repeated two ticks
    // later, after a page request.
    advanceFetchPhase();
    return writes;
}

void ViewerState::fetchInfo(ParlecInterface* interface, DisplayWrites& writes) {
    ReplyBuffer reply{};
    refused_ = ParlecInterfaceReceiveGetInfo(interface, reply.data()) != PARLEC_TRANSFER_DONE;
    // Leaving here keeps the zeroed buffer from being taken for received figures.
    if (refused_) {
        return;
    }
    const SignalFigures received = decodeInfoReply(std::span(reply).first<kInfoReplySize>());
    noteFigure(writes.figures, Figure::MarkCode, markCodeShown_, received.markCode);
    noteFigure(writes.figures, Figure::StartCode, startCodeShown_, received.startCode);
    noteFigure(writes.figures, Figure::Length, lengthShown_, received.length);
    noteFigure(writes.figures, Figure::Interval, intervalShown_, received.interval);
}

void ViewerState::fetchPage(ParlecInterface* interface, DisplayWrites& writes) {
    ReplyBuffer reply{};
    refused_ = ParlecInterfaceReceiveGetPageValue(interface, pageIndex_, reply.data()) !=
               PARLEC_TRANSFER_DONE;
    if (refused_) {
        return;
    }
    // Each box is compared with its own last value only.
    for (int channel = 1; channel <= kShownChannelCount; ++channel) {
        const auto position = static_cast<std::size_t>(channel - 1);
        if (reply[position] != shownValues_[position]) {
            writes.channels.push_back({channel, std::to_string(reply[position])});
        }
    }
    // Must follow the comparison, or no channel would ever differ. All 144 values of the reply are
    // stored, though only the first 128 are compared; the rest of shownValues_ stays 0.
    std::copy(reply.begin(), reply.end(), shownValues_.begin());
}

void ViewerState::advanceFetchPhase() {
    fetchPhase_ = fetchPhase_ == kInfoPhase ? kPagePhase : kInfoPhase;
}

}  // namespace viewer
