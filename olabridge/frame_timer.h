#pragma once

#include <chrono>
#include <memory>
#include <optional>

namespace olabridge {

// The bridge's frame clock: a descriptor that becomes readable when a frame
// is due. The bridge starts one frame for each due time it takes, so the
// timer alone decides how often frames start.
class FrameTimer {
public:
    virtual ~FrameTimer() = default;

    // Readable while a frame is due; the event loop watches it.
    virtual int fileDescriptor() const = 0;
    // The time of the frame that is due, once; deadlines that passed while the
    // bridge was busy fold into it (one frame, not a burst to catch up).
    // nullopt when none is due.
    virtual std::optional<std::chrono::steady_clock::time_point> takeDue() = 0;
};

// Deadlines on the system's monotonic clock, each one frame period after the
// one before it, whenever the previous frame was actually handled (a timerfd
// on absolute deadlines): a late wake-up does not push the next frame back.
std::unique_ptr<FrameTimer> lineFrameTimer();

}  // namespace olabridge
