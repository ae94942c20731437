#include "console/periodic_timer.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "console/tick_scheduling.h"

namespace console {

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

class BrokenDeadlines : public DeadlineClock {
public:
    bool arm(std::chrono::milliseconds) override { return false; }
    std::optional<std::uint64_t> waitForDeadlines() override { return std::nullopt; }
    void wake() override {}
};

}  // namespace

std::unique_ptr<DeadlineClock> brokenDeadlines() { return std::make_unique<BrokenDeadlines>(); }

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

}  // namespace console
