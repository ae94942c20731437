#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "olabridge/frame_timer.h"

namespace testing_support {

// A frame clock the test steps: each step() makes one frame due, at the time
// the test gives, and the bridge's event loop takes it like a real deadline.
// The timer is shared with the test, which keeps stepping it from its own
// thread while the bridge owns its handle.
class SteppedFrameTimer {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    SteppedFrameTimer();
    ~SteppedFrameTimer();
    SteppedFrameTimer(const SteppedFrameTimer&) = delete;
    SteppedFrameTimer& operator=(const SteppedFrameTimer&) = delete;

    // The handle the bridge is given.
    std::unique_ptr<olabridge::FrameTimer> handle();

    // A frame is due at `time` (the next frame period after the last step
    // when not given).
    void step(std::optional<TimePoint> time = std::nullopt);
    // How many due frames the bridge has taken.
    std::size_t taken() const;

private:
    class Handle;

    std::optional<TimePoint> takeDue();

    int fd_;
    mutable std::mutex mutex_;
    std::deque<TimePoint> due_;
    TimePoint last_;
    std::size_t taken_ = 0;
};

}  // namespace testing_support
