/*
 * Keeps the bridge's frame clock in a timerfd, armed once in the constructor and then repeated by
 * the kernel. Reading it in takeDue collects the expired deadlines and makes the descriptor
 * unreadable until the next one. The object owns the descriptor and closes it, hence no copies.
 */
#include "olabridge/frame_timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>

#include "olabridge/interface_link.h"

namespace olabridge {

namespace {

// A timespec's nanoseconds must stay below one second, so the duration is split: 22.7 ms becomes 0
// s and 22,700,000 ns.
timespec asTimespec(std::chrono::nanoseconds duration) {
    constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
    return {static_cast<time_t>(duration.count() / kNanosecondsPerSecond),
            static_cast<long>(duration.count() % kNanosecondsPerSecond)};
}

// steady_clock is CLOCK_MONOTONIC on Linux, so its time points and the
// timer's deadlines are on one clock.
class TimerfdFrameTimer : public FrameTimer {
public:
    TimerfdFrameTimer() : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
        itimerspec deadlines{};
        deadlines.it_interval = asTimespec(kFramePeriod);
        deadlines.it_value =
            asTimespec(std::chrono::steady_clock::now().time_since_epoch() + kFramePeriod);
        ::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &deadlines, nullptr);
    }
    ~TimerfdFrameTimer() override { ::close(fd_); }
    TimerfdFrameTimer(const TimerfdFrameTimer&) = delete;
    TimerfdFrameTimer& operator=(const TimerfdFrameTimer&) = delete;

    int fileDescriptor() const override { return fd_; }

    std::optional<std::chrono::steady_clock::time_point> takeDue() override {
        // The read gives the number of deadlines since the last read: after 70 ms away it is 3,
        // and still one frame is due.
        std::uint64_t expired = 0;
        if (::read(fd_, &expired, sizeof expired) != static_cast<ssize_t>(sizeof expired) ||
            expired == 0) {
            return std::nullopt;  // EAGAIN: woken with nothing due
        }
        return std::chrono::steady_clock::now();
    }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<FrameTimer> lineFrameTimer() {
    return std::make_unique<TimerfdFrameTimer>();
}

}  // namespace olabridge
