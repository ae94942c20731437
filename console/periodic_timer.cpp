#include "console/periodic_timer.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace console {

namespace {

using Clock = std::chrono::steady_clock;

class TimerThread {
public:
    TimerThread(std::chrono::milliseconds period, std::function<void()> tick)
        : period_(period), tick_(std::move(tick)), thread_([this] { run(); }) {}

    ~TimerThread() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    TimerThread(const TimerThread&) = delete;
    TimerThread& operator=(const TimerThread&) = delete;

private:
    void run() {
        auto deadline = Clock::now() + period_;
        std::unique_lock lock(mutex_);
        while (!wake_.wait_until(lock, deadline, [this] { return stopping_; })) {
            lock.unlock();
            tick_();
            lock.lock();
            deadline += period_;
            const auto now = Clock::now();
            while (deadline <= now) {
                deadline += period_;
            }
        }
    }

    const std::chrono::milliseconds period_;
    const std::function<void()> tick_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once the members above exist
};

struct Registry {
    std::mutex mutex;
    std::map<PeriodicTimerId, std::unique_ptr<TimerThread>> timers;
    PeriodicTimerId lastId = kNoPeriodicTimer;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

PeriodicTimerId nextId(Registry& reg) {
    do {
        ++reg.lastId;
    } while (reg.lastId == kNoPeriodicTimer || reg.timers.contains(reg.lastId));
    return reg.lastId;
}

}  // namespace

PeriodicTimerId startPeriodicTimer(std::chrono::milliseconds period, std::function<void()> tick) {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    const PeriodicTimerId id = nextId(reg);
    try {
        reg.timers.emplace(id, std::make_unique<TimerThread>(period, std::move(tick)));
    } catch (const std::system_error&) {
        return kNoPeriodicTimer;
    }
    return id;
}

void killPeriodicTimer(PeriodicTimerId id) {
    std::unique_ptr<TimerThread> stopped;
    {
        Registry& reg = registry();
        std::lock_guard lock(reg.mutex);
        const auto it = reg.timers.find(id);
        if (it == reg.timers.end()) {
            return;
        }
        stopped = std::move(it->second);
        reg.timers.erase(it);
    }
    stopped.reset();  // joins outside the registry lock, so a tick may start other timers
}

bool isPeriodicTimerRunning(PeriodicTimerId id) {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    return reg.timers.contains(id);
}

}  // namespace console
