// The tick's deadlines and real-time scheduling on Linux: a timerfd on
// CLOCK_MONOTONIC, SCHED_FIFO.
#include <sched.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>

#include "console/periodic_timer.h"

namespace console {

namespace {

using Clock = std::chrono::steady_clock;
using Nanoseconds = std::chrono::nanoseconds;

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
// A relative expiry this short makes a blocked read return at once.
constexpr long kExpireNowNs = 1;

timespec timespecOf(Nanoseconds duration) {
    timespec time{};
    time.tv_sec = static_cast<time_t>(duration.count() / kNanosecondsPerSecond);
    time.tv_nsec = static_cast<long>(duration.count() % kNanosecondsPerSecond);
    return time;
}

// A timerfd on CLOCK_MONOTONIC, the clock behind steady_clock, armed with
// absolute deadlines from `start`: the kernel keeps the schedule, so ticks
// never drift, and a read that comes late reports the missed deadlines in its
// count instead of delivering them as a burst. Timer slack does not apply to
// it, so it wakes as close to the deadline as the system can. The timer
// fires on the processor that armed it, so the thread that waits arms it:
// waking a thread on another processor costs an interrupt between them.
class MonotonicDeadlines : public DeadlineClock {
public:
    MonotonicDeadlines(int timerFd, Clock::time_point start) : timerFd_(timerFd), start_(start) {}
    ~MonotonicDeadlines() override { close(timerFd_); }
    MonotonicDeadlines(const MonotonicDeadlines&) = delete;
    MonotonicDeadlines& operator=(const MonotonicDeadlines&) = delete;

    bool arm(std::chrono::milliseconds period) override {
        itimerspec schedule{};
        schedule.it_value = timespecOf((start_ + period).time_since_epoch());
        schedule.it_interval = timespecOf(period);
        return timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &schedule, nullptr) == 0;
    }

    std::optional<std::uint64_t> waitForDeadlines() override {
        for (;;) {
            std::uint64_t expirations = 0;
            const ssize_t got = read(timerFd_, &expirations, sizeof expirations);
            if (got == sizeof expirations) {
                return expirations;
            }
            if (got < 0 && errno != EINTR) {
                return std::nullopt;
            }
        }
    }

    void wake() override {
        itimerspec now{};
        now.it_value.tv_nsec = kExpireNowNs;
        timerfd_settime(timerFd_, 0, &now, nullptr);
    }

private:
    const int timerFd_;
    const Clock::time_point start_;
};

}  // namespace

std::unique_ptr<DeadlineClock> monotonicDeadlines() {
    // The schedule counts from here, not from whenever the thread first runs.
    const auto start = Clock::now();
    const int timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (timerFd < 0) {
        return brokenDeadlines();
    }
    return std::make_unique<MonotonicDeadlines>(timerFd, start);
}

bool requestRealTimeScheduling() {
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    // Lowest priority: above every ordinary thread, below the real-time work
    // of the system (interrupt threads, audio). Children do not inherit it.
    // Process id 0 names the calling thread.
    return sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
}

bool runsRealTime() {
    const int policy = sched_getscheduler(0);
    // RealtimeKit grants SCHED_RR; the system's own grant is SCHED_FIFO.
    const int held = policy & ~SCHED_RESET_ON_FORK;
    return policy != -1 && (held == SCHED_FIFO || held == SCHED_RR);
}

}  // namespace console
