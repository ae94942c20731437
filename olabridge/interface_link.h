#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "dmx/driven_interface.h"
#include "dmx/universe.h"

namespace olabridge {

// One universe's channel values, as OLA carries them and the line takes them.
using Channels = std::array<std::uint8_t, dmx::kChannelCount>;

// What the interface received on its DMX input, as far as the bridge passes
// it on: the null-start-code frame's slots (at most a universe's worth).
using ReceivedFrame = std::vector<std::uint8_t>;

// A DMX512 frame of a whole universe lasts about 22.7 ms on the line (break,
// mark after break and 513 slots of 44 us): about 44 frames a second.
inline constexpr std::chrono::microseconds kFramePeriod{22'700};

// The bridge's hold on the interface it drives: the universe it sends to the DMX output and which mode the interface is in.
// Only the pages that changed go to the interface, the last of them with the
// start flag; the frame image keeps the rest.
class InterfaceLink {
public:
    explicit InterfaceLink(const dmx::DrivenInterface& interface) : interface_(interface) {}

    // Starts one frame carrying the universe: the changed pages (every page
    // after forgetInterface), transmit mode first when the interface is not
    // in it, the last page with the start flag; a bare start when nothing
    // changed. Returns whether the interface took every transfer.
    bool sendUniverse(const Channels& channels);

    // Asks for the received frame. nullopt when nothing (or no frame of
    // channel levels) is received, or a transfer failed (failed() tells
    // which).
    std::optional<ReceivedFrame> pollInput();

    // Stand-by: frames from the PC stop until the next universe is sent.
    void standBy();
    // The interface went away or was plugged in again: it lost its frame
    // image and mode, so the next universe goes out whole.
    void forgetInterface();

    // Whether the last transfer asked of the interface failed.
    bool failed() const { return failed_; }

private:
    enum class Mode { Unknown, StandBy, Transmit, Receive };

    bool selectTransmit();
    bool sendChangedPages(const dmx::UniverseBuffer& buffer);
    bool record(bool done);

    const dmx::DrivenInterface& interface_;
    Mode mode_ = Mode::Unknown;
    std::optional<dmx::UniverseBuffer> sentImage_;
    bool failed_ = false;
};

}  // namespace olabridge
