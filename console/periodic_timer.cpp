#include "console/periodic_timer.h"

#include <sched.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "console/tick_scheduling.h"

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

// A clock that cannot keep deadlines: its timer never ticks.
class BrokenDeadlines : public DeadlineClock {
public:
    bool arm(std::chrono::milliseconds) override { return false; }
    std::optional<std::uint64_t> waitForDeadlines() override { return std::nullopt; }
    void wake() override {}
};

}  // namespace

std::unique_ptr<DeadlineClock> monotonicDeadlines() {
    // The schedule counts from here, not from whenever the thread first runs.
    const auto start = Clock::now();
    const int timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (timerFd < 0) {
        return std::make_unique<BrokenDeadlines>();
    }
    return std::make_unique<MonotonicDeadlines>(timerFd, start);
}

// State shared by the timer's owner and its thread, which keeps it alive
// until it has finished.
class TimerThread {
public:
    TimerThread(std::unique_ptr<DeadlineClock> clock, std::chrono::milliseconds period,
                std::function<void()> tick, TickScheduling scheduling)
        : clock_(std::move(clock)),
          period_(period),
          tick_(std::move(tick)),
          scheduling_(scheduling) {}

    TimerThread(const TimerThread&) = delete;
    TimerThread& operator=(const TimerThread&) = delete;

    void run();

    void requestStop() {
        stopping_ = true;
        // Wakes the thread if it waits for its next deadline.
        clock_->wake();
    }

    bool stopRequested() const { return stopping_; }
    std::uint64_t skipped() const { return skipped_; }

    void waitUntilFinished() {
        std::unique_lock lock(mutex_);
        finishedChanged_.wait(lock, [this] { return finished_; });
    }

private:
    bool waitForDeadline();
    void finish();

    const std::unique_ptr<DeadlineClock> clock_;
    const std::chrono::milliseconds period_;
    std::function<void()> tick_;  // touched by the timer's thread only
    const TickScheduling scheduling_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> skipped_{0};
    std::mutex mutex_;
    std::condition_variable finishedChanged_;
    bool finished_ = false;
};

namespace {

// The timer whose tick the calling thread runs, if any: a stop from inside a
// tick must not wait for that very tick.
thread_local const TimerThread* tCurrentTimer = nullptr;

}  // namespace

// Returns false when the timer is to stop.
bool TimerThread::waitForDeadline() {
    while (!stopping_) {
        const std::optional<std::uint64_t> passed = clock_->waitForDeadlines();
        if (!passed.has_value()) {
            return false;  // the clock is broken: stop rather than spin
        }
        if (*passed > 0) {
            // One tick for however many deadlines passed since the last wait.
            skipped_ += *passed - 1;
            return !stopping_;
        }
    }
    return false;
}

void TimerThread::run() {
    tCurrentTimer = this;
    if (scheduling_ == TickScheduling::RealTimeIfAllowed) {
        // Directly, or from RealtimeKit where the program set it up.
        obtainTickScheduling();
    }
    // A kill before this point finds stopping_ set in the first wait.
    const bool armed = clock_->arm(period_);
    while (armed && waitForDeadline()) {
        tick_();
    }
    finish();
}

void TimerThread::finish() {
    // What the tick holds is released before any stop returns.
    tick_ = nullptr;
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    finishedChanged_.notify_all();
}

PeriodicTimer::PeriodicTimer(std::chrono::milliseconds period, std::function<void()> tick,
                             TickScheduling scheduling, std::unique_ptr<DeadlineClock> clock) {
    auto timer =
        std::make_shared<TimerThread>(std::move(clock), period, std::move(tick), scheduling);
    try {
        thread_ = std::thread([timer] { timer->run(); });
    } catch (const std::system_error&) {
        return;
    }
    timer_ = std::move(timer);
}

PeriodicTimer::~PeriodicTimer() {
    stop();
    if (!thread_.joinable()) {
        return;
    }
    // From its own tick the thread cannot be joined; it finishes on its own
    // and keeps what it shares alive until then.
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

void PeriodicTimer::stop() {
    if (timer_ == nullptr) {
        return;
    }
    timer_->requestStop();
    if (tCurrentTimer == timer_.get()) {
        return;
    }
    timer_->waitUntilFinished();
}

bool PeriodicTimer::running() const {
    return timer_ != nullptr && !timer_->stopRequested();
}

std::uint64_t PeriodicTimer::skippedDeadlines() const {
    return timer_ == nullptr ? 0 : timer_->skipped();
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
