/*
 * Provides a frame clock whose deadlines come from step() calls instead of passing time. step()
 * queues a due time and then writes to an eventfd; a handle exposes that descriptor for polling,
 * and its takeDue() pops one time per call under the shared mutex. The timer owns the descriptor
 * and handles only refer to it, so it must outlive them.
 */
#include "tests/olabridge/stepped_frame_timer.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "olabridge/interface_link.h"

namespace testing_support {

class SteppedFrameTimer::Handle : public olabridge::FrameTimer {
public:
    explicit Handle(SteppedFrameTimer& timer) : timer_(timer) {}
    int fileDescriptor() const override { return timer_.fd_; }
    std::optional<std::chrono::steady_clock::time_point> takeDue() override {
        return timer_.takeDue();
    }

private:
    SteppedFrameTimer& timer_;
};

SteppedFrameTimer::SteppedFrameTimer()
    : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), last_(std::chrono::steady_clock::now()) {}

SteppedFrameTimer::~SteppedFrameTimer() {
    ::close(fd_);
}

std::unique_ptr<olabridge::FrameTimer> SteppedFrameTimer::handle() {
    return std::make_unique<Handle>(*this);
}

void SteppedFrameTimer::step(std::optional<TimePoint> time) {
    {
        std::lock_guard lock(mutex_);
        last_ = time.value_or(last_ + olabridge::kFramePeriod);
        due_.push_back(last_);
    }
    const std::uint64_t one = 1;
    (void)::write(fd_, &one, sizeof one);
}

std::size_t SteppedFrameTimer::taken() const {
    std::lock_guard lock(mutex_);
    return taken_;
}

// One due frame per call, as the bridge takes them; the descriptor stays
// readable while more are due.
std::optional<SteppedFrameTimer::TimePoint> SteppedFrameTimer::takeDue() {
    std::lock_guard lock(mutex_);
    if (due_.empty()) {
        // A step's write can land after its frame was already taken; this clears that leftover
        // wake-up.
        std::uint64_t count = 0;
        (void)::read(fd_, &count, sizeof count);
        return std::nullopt;
    }
    const TimePoint time = due_.front();
    due_.pop_front();
    ++taken_;
    // One read resets the whole eventfd counter, say from 3 to 0, so it waits until the queue is
    // empty.
    if (due_.empty()) {
        std::uint64_t count = 0;
        (void)::read(fd_, &count, sizeof count);
    }
    return time;
}

}  // namespace testing_support
