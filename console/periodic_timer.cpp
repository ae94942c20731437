#include "console/periodic_timer.h"

#include <sched.h>
#include <sys/prctl.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace console {

namespace {

using Clock = std::chrono::steady_clock;

// Ordinary threads have their timed waits stretched by up to 50 µs so that
// wake-ups can be merged; the tick wants its deadline, as a timerfd gets it.
constexpr unsigned long kTightestTimerSlackNs = 1;

// State shared by the registry and the timer's thread, which keeps it alive
// until it has finished.
class TimerThread {
public:
    TimerThread(PeriodicTimerId id, Clock::time_point start, std::chrono::milliseconds period,
                std::function<void()> tick, TickScheduling scheduling)
        : id_(id),
          start_(start),
          period_(period),
          tick_(std::move(tick)),
          scheduling_(scheduling) {}

    TimerThread(const TimerThread&) = delete;
    TimerThread& operator=(const TimerThread&) = delete;

    void run();

    void requestStop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
    }

    bool stopRequested() {
        std::lock_guard lock(mutex_);
        return stopping_;
    }

    void waitUntilFinished() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return finished_; });
    }

private:
    void prepareThread() const;
    void finish();

    const PeriodicTimerId id_;
    const Clock::time_point start_;
    const std::chrono::milliseconds period_;
    std::function<void()> tick_;  // touched by the timer's thread only
    const TickScheduling scheduling_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    bool finished_ = false;
};

// The timer whose tick the calling thread runs, if any: a kill from inside a
// tick must not wait for that very tick.
thread_local const TimerThread* tCurrentTimer = nullptr;

struct Registry {
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    // A timer still running at exit is stopped before the storage its tick
    // uses goes away.
    ~Registry();

    std::mutex mutex;
    std::map<PeriodicTimerId, std::shared_ptr<TimerThread>> timers;
    PeriodicTimerId lastId = kNoPeriodicTimer;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

Registry::~Registry() {
    std::vector<std::shared_ptr<TimerThread>> running;
    {
        std::lock_guard lock(mutex);
        for (const auto& [id, timer] : timers) {
            running.push_back(timer);
        }
    }
    for (const auto& timer : running) {
        timer->requestStop();
        timer->waitUntilFinished();
    }
}

PeriodicTimerId nextId(Registry& reg) {
    do {
        ++reg.lastId;
    } while (reg.lastId == kNoPeriodicTimer || reg.timers.contains(reg.lastId));
    return reg.lastId;
}

std::shared_ptr<TimerThread> findTimer(PeriodicTimerId id) {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    const auto it = reg.timers.find(id);
    return it == reg.timers.end() ? nullptr : it->second;
}

Clock::time_point nextDeadline(Clock::time_point deadline, std::chrono::milliseconds period) {
    deadline += period;
    const auto now = Clock::now();
    while (deadline <= now) {
        deadline += period;
    }
    return deadline;
}

void TimerThread::prepareThread() const {
    if (scheduling_ == TickScheduling::RealTimeIfAllowed) {
        requestRealTimeScheduling();
    }
    prctl(PR_SET_TIMERSLACK, kTightestTimerSlackNs);
}

void TimerThread::run() {
    tCurrentTimer = this;
    prepareThread();
    auto deadline = start_ + period_;
    std::unique_lock lock(mutex_);
    while (!changed_.wait_until(lock, deadline, [this] { return stopping_; })) {
        lock.unlock();
        tick_();
        lock.lock();
        deadline = nextDeadline(deadline, period_);
    }
    lock.unlock();
    finish();
}

void TimerThread::finish() {
    // What the tick holds is released before any kill returns.
    tick_ = nullptr;
    {
        Registry& reg = registry();
        std::lock_guard lock(reg.mutex);
        reg.timers.erase(id_);
    }
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

}  // namespace

PeriodicTimerId startPeriodicTimer(std::chrono::milliseconds period, std::function<void()> tick,
                                   TickScheduling scheduling) {
    const auto start = Clock::now();
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    const PeriodicTimerId id = nextId(reg);
    auto timer = std::make_shared<TimerThread>(id, start, period, std::move(tick), scheduling);
    try {
        // Kills wait on the timer's own finished flag, so nobody joins.
        std::thread([timer] { timer->run(); }).detach();
    } catch (const std::system_error&) {
        return kNoPeriodicTimer;
    }
    // The thread removes its entry when it finishes, under the same lock, so
    // the entry is there before it can be removed.
    reg.timers.emplace(id, std::move(timer));
    return id;
}

void killPeriodicTimer(PeriodicTimerId id) {
    const std::shared_ptr<TimerThread> timer = findTimer(id);
    if (timer == nullptr) {
        return;
    }
    timer->requestStop();
    if (tCurrentTimer == timer.get()) {
        return;
    }
    timer->waitUntilFinished();
}

bool isPeriodicTimerRunning(PeriodicTimerId id) {
    const std::shared_ptr<TimerThread> timer = findTimer(id);
    return timer != nullptr && !timer->stopRequested();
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
    return policy != -1 && (policy & ~SCHED_RESET_ON_FORK) == SCHED_FIFO;
}

}  // namespace console
