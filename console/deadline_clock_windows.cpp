// The tick's deadlines and priority on Windows: a high-resolution waitable
// timer (where the system has one; an ordinary one otherwise) set for each
// deadline in turn. The deadlines themselves are absolute, counted on the
// steady clock from the clock's making, so waking late never shifts the
// ones after it: the timer is only ever set for the next one of the schedule.
#include <windows.h>

#include <chrono>
#include <memory>

#include "console/periodic_timer.h"

namespace console {

namespace {

using Clock = std::chrono::steady_clock;

// Waitable timers count in units of 100 ns; a negative due time is relative.
constexpr std::int64_t kNanosecondsPerUnit = 100;
// Windows 10 1803's flag for a timer that keeps to its due time within a
// fraction of a millisecond; mingw-w64's headers do not name it yet.
constexpr DWORD kHighResolutionTimer = 0x00000002;

class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
    ~Handle() {
        if (handle_ != nullptr) {
            CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

HANDLE makeTimer() {
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
    return timer != nullptr ? timer : CreateWaitableTimerW(nullptr, FALSE, nullptr);
}

class WaitableTimerDeadlines : public DeadlineClock {
public:
    WaitableTimerDeadlines(HANDLE timer, HANDLE wakeEvent, Clock::time_point start)
        : timer_(timer), wake_(wakeEvent), start_(start) {}

    bool arm(std::chrono::milliseconds period) override {
        period_ = period;
        passed_ = 0;
        return period_.count() > 0 && setForNextDeadline();
    }

    std::optional<std::uint64_t> waitForDeadlines() override {
        const HANDLE waited[] = {wake_.get(), timer_.get()};
        const DWORD woken = WaitForMultipleObjects(2, waited, FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0) {
            return 0;
        }
        if (woken != WAIT_OBJECT_0 + 1) {
            return std::nullopt;
        }
        const auto elapsed = Clock::now() - start_;
        const auto due = static_cast<std::uint64_t>(elapsed / period_);
        // The timer may fire a hair early on a coarse clock; a deadline not yet
        // reached is waited for again.
        const std::uint64_t count = due > passed_ ? due - passed_ : 0;
        passed_ += count;
        if (!setForNextDeadline()) {
            return std::nullopt;
        }
        return count;
    }

    void wake() override { SetEvent(wake_.get()); }

private:
    bool setForNextDeadline() {
        const Clock::time_point next = start_ + period_ * (passed_ + 1);
        const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(next - Clock::now());
        LARGE_INTEGER due{};
        due.QuadPart = -std::max<std::int64_t>(wait.count() / kNanosecondsPerUnit, 1);
        return SetWaitableTimer(timer_.get(), &due, 0, nullptr, nullptr, FALSE) != FALSE;
    }

    Handle timer_;
    Handle wake_;
    const Clock::time_point start_;
    std::chrono::milliseconds period_{0};
    std::uint64_t passed_ = 0;
};

}  // namespace

std::unique_ptr<DeadlineClock> monotonicDeadlines() {
    // The schedule counts from here, not from whenever the thread first runs.
    const auto start = Clock::now();
    HANDLE timer = makeTimer();
    HANDLE wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (timer == nullptr || wakeEvent == nullptr) {
        Handle closeTimer(timer);
        Handle closeEvent(wakeEvent);
        return brokenDeadlines();
    }
    return std::make_unique<WaitableTimerDeadlines>(timer, wakeEvent, start);
}

// The highest priority an ordinary process's thread may take: above every
// other thread of normal processes, below the system's own real-time work.
bool requestRealTimeScheduling() {
    return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL) != FALSE;
}

bool runsRealTime() {
    return GetThreadPriority(GetCurrentThread()) == THREAD_PRIORITY_TIME_CRITICAL;
}

}  // namespace console
