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

// The bridge's hold on the interface it drives: the universe it sends to the
// DMX output, what it last passed on from the DMX
// input, and which mode the interface is in. Only the pages that changed go
// to the interface, the last of them with the start flag, so a change is on
// the line within one frame; the frame image keeps the rest.
class InterfaceLink {
public:
    explicit InterfaceLink(const dmx::DrivenInterface& interface) : interface_(interface) {}

    // Sends the universe as the output: the changed pages (every page after
    // forgetInterface), transmit mode first when the interface is not in it,
    // and a frame. Returns whether the interface took every transfer.
    bool sendUniverse(const Channels& channels);
    // Puts the last universe on the line again when no frame has gone out
    // for a frame period, so the fixtures keep their levels.
    bool keepLineFed(std::chrono::steady_clock::time_point now);

    // Asks for the received frame. Returns it when it differs from the one
    // last returned; nullopt when it is the same, nothing is received, or a
    // transfer failed (failed() tells which).
    std::optional<ReceivedFrame> pollInput();

    // Stand-by: frames from the PC stop until the next universe is sent.
    void standBy();
    // The interface went away or was plugged in again: it lost its frame
    // image and mode, so the next universe goes out whole.
    void forgetInterface();
    // A new listener (olad connected again): the next received frame is
    // passed on even when it did not change.
    void forgetReceived() { lastReceived_.reset(); }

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
    std::optional<ReceivedFrame> lastReceived_;
    std::chrono::steady_clock::time_point lastFrame_{};
    bool failed_ = false;
};

}  // namespace olabridge
