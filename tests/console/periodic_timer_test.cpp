// The periodic timer behind the console tick: ids, and that a killed timer
// never ticks again.
#include "console/periodic_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using console::isPeriodicTimerRunning;
using console::killPeriodicTimer;
using console::kNoPeriodicTimer;
using console::startPeriodicTimer;

class TickCounter {
public:
    void tick() {
        std::lock_guard lock(mutex_);
        ++count_;
        changed_.notify_all();
    }
    bool waitFor(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return count_ >= count; });
    }
    int count() {
        std::lock_guard lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

TEST(PeriodicTimer, TicksUntilKilledAndNeverAfter) {
    TickCounter counter;
    const auto id = startPeriodicTimer(1ms, [&] { counter.tick(); });
    ASSERT_NE(id, kNoPeriodicTimer);
    EXPECT_TRUE(isPeriodicTimerRunning(id));
    EXPECT_TRUE(counter.waitFor(3));

    killPeriodicTimer(id);
    const int atKill = counter.count();
    EXPECT_FALSE(isPeriodicTimerRunning(id));
    // Joined: a tick still running at the kill has finished, and no new one starts.
    const auto later = startPeriodicTimer(1ms, [] {});
    killPeriodicTimer(later);
    EXPECT_EQ(counter.count(), atKill);
}

TEST(PeriodicTimer, IdsAreNonZeroAndDistinct) {
    const auto a = startPeriodicTimer(50ms, [] {});
    const auto b = startPeriodicTimer(50ms, [] {});
    EXPECT_NE(a, kNoPeriodicTimer);
    EXPECT_NE(b, kNoPeriodicTimer);
    EXPECT_NE(a, b);
    killPeriodicTimer(a);
    EXPECT_TRUE(isPeriodicTimerRunning(b));
    killPeriodicTimer(b);
}

TEST(PeriodicTimer, KillingAnUnknownOrStoppedIdDoesNothing) {
    killPeriodicTimer(kNoPeriodicTimer);
    const auto id = startPeriodicTimer(50ms, [] {});
    killPeriodicTimer(id);
    killPeriodicTimer(id);
    EXPECT_FALSE(isPeriodicTimerRunning(id));
}

}  // namespace
