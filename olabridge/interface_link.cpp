/*
 * Carries universes to the interface and received frames back, one transfer after another. Sending
 * selects transmit mode if needed, then compares the universe with the image last sent; polling
 * reads the frame's info first and then its pages. Both directions share the mode, so a send after
 * a poll selects transmit again.
 */
#include "olabridge/interface_link.h"

#include <algorithm>

#include "dmx/byte_order.h"
#include "parlec/parlec.h"

namespace olabridge {

namespace {

// The info reply: mark code, start code, then the frame's length in slots,
// low byte first.
constexpr std::size_t kInfoStartCodeByte = 1;
constexpr std::size_t kInfoLengthByte = 2;

std::int32_t asPage(std::size_t page) {
    return static_cast<std::int32_t>(page);
}

bool pageDiffers(const dmx::UniverseBuffer& a, const dmx::UniverseBuffer& b, std::size_t page) {
    const auto first = page * dmx::kPageSize;
    return !std::equal(a.begin() + first, a.begin() + first + dmx::kPageSize, b.begin() + first);
}

}  // namespace

// Hands its argument back, so that callers can note an outcome and test it in one expression.
bool InterfaceLink::record(bool done) {
    failed_ = !done;
    return done;
}

bool InterfaceLink::selectTransmit() {
    if (mode_ == Mode::Transmit) {
        return true;
    }
    if (!record(dmx::selectTransmitMode(interface_.handle(), dmx::kNullStartCode, 0,
                                            dmx::kUniverseFrameLength))) {
        return false;
    }
    // Reached only when the transfer was done; after a failure the next universe tries the mode
    // again.
    mode_ = Mode::Transmit;
    return true;
}

bool InterfaceLink::sendChangedPages(const dmx::UniverseBuffer& buffer) {
    std::vector<std::size_t> changed;
    for (std::size_t page = 0; page < dmx::kPageCount; ++page) {
        if (!sentImage_.has_value() || pageDiffers(buffer, *sentImage_, page)) {
            changed.push_back(page);
        }
    }
    bool done = true;
    if (changed.empty()) {
        done = ParlecInterfaceTransmitStart(interface_.handle()) == PARLEC_TRANSFER_DONE;
    }
    for (std::size_t i = 0; i < changed.size() && done; ++i) {
        const std::uint8_t* page = buffer.data() + changed[i] * dmx::kPageSize;
        // If pages 0 and 3 changed, page 0 is only stored and page 3 also starts the frame, so the
        // start comes once the image is complete. A failure ends the loop before any start.
        done = (i + 1 == changed.size()
                    ? ParlecInterfaceTransmitStartWithPageValue(interface_.handle(), asPage(changed[i]), page)
                    : ParlecInterfaceTransmitSetPageValue(interface_.handle(), asPage(changed[i]), page)) == PARLEC_TRANSFER_DONE;
    }
    if (!record(done)) {
        sentImage_.reset();  // which pages arrived is unknown: send them all next time
        return false;
    }
    sentImage_ = buffer;
    return true;
}

bool InterfaceLink::sendUniverse(const Channels& channels) {
    dmx::UniverseBuffer buffer{};
    std::copy(channels.begin(), channels.end(), buffer.begin());
    return selectTransmit() && sendChangedPages(buffer);
}

std::optional<ReceivedFrame> InterfaceLink::pollInput() {
    std::array<std::uint8_t, PARLEC_PAGE_REPLY_SIZE> reply{};
    // Set before the outcome is known, so that even after a failed request the next universe
    // selects transmit mode.
    mode_ = Mode::Receive;
    if (!record(ParlecInterfaceReceiveGetInfo(interface_.handle(), reply.data()) == PARLEC_TRANSFER_DONE)) {
        return std::nullopt;
    }
    if (reply[kInfoStartCodeByte] != dmx::kNullStartCode) {
        return std::nullopt;  // not channel levels: nothing for a universe
    }
    // The 16-bit length is capped at a universe, which bounds both the frame and the pages asked
    // for.
    const std::size_t length =
        std::min<std::size_t>(dmx::getLittleEndian16(reply, kInfoLengthByte), dmx::kChannelCount);
    ReceivedFrame frame(length);
    for (std::size_t first = 0; first < length; first += dmx::kPageSize) {
        const auto page = first / dmx::kPageSize;
        if (!record(ParlecInterfaceReceiveGetPageValue(interface_.handle(), asPage(page), reply.data()) ==
                    PARLEC_TRANSFER_DONE)) {
            return std::nullopt;
        }
        // The last page may be partly used: with 32-byte pages, a length of 70 would take 6 bytes
        // from page 2.
        const auto count = std::min(dmx::kPageSize, length - first);
        std::copy_n(reply.begin(), count, frame.begin() + static_cast<std::ptrdiff_t>(first));
    }
    // No transfer failed here, so failed() stays false and the caller sees only that nothing was
    // received.
    if (length == 0) {
        return std::nullopt;
    }
    return frame;
}

void InterfaceLink::standBy() {
    record(ParlecInterfaceStandBy(interface_.handle()) == PARLEC_TRANSFER_DONE);
    // The sent image is kept, so after stand-by only changed pages go out.
    mode_ = Mode::StandBy;
}

void InterfaceLink::forgetInterface() {
    mode_ = Mode::Unknown;
    sentImage_.reset();
    failed_ = false;
}

}  // namespace olabridge
