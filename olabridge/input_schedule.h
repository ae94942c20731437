#pragma once

#include <chrono>
#include <optional>

#include "olabridge/interface_link.h"

namespace olabridge {

// How long the input universe goes unpublished while what the interface
// receives does not change. A listener that registers later (ola_dmxmonitor,
// a recorder) gets the input within this long, and an sACN receiver, which
// drops a source after about 2.5 s of silence, keeps it, as sACN sources
// themselves repeat an unchanged universe.
inline constexpr std::chrono::seconds kInputRepeatPeriod{1};

// When the bridge publishes what the interface received: at once when it
// changed, and again each repeat period while it does not.
class InputSchedule {
public:
    // Whether `frame`, received at `now`, is to be published; if so it counts
    // as published at `now`.
    bool due(const ReceivedFrame& frame, std::chrono::steady_clock::time_point now);
    // A new listener (olad connected again): the next frame is published
    // whatever it holds.
    void forget() { published_.reset(); }

private:
    std::optional<ReceivedFrame> published_;
    std::chrono::steady_clock::time_point publishedAt_{};
};

}  // namespace olabridge
