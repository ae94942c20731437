// The periodic timer behind the console tick: ids, that a killed timer never
// ticks again, that every kill waits for a tick in progress, and that a tick
// may stop its own timer.
#include "console/periodic_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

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

TEST(PeriodicTimer, EveryKillReturnsOnlyOnceTheTickInProgressHasEnded) {
    std::promise<void> entered;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> sequence{0};
    std::atomic<int> tickEndedAt{0};
    std::atomic<bool> first{true};
    const auto id = startPeriodicTimer(1ms, [&] {
        if (first.exchange(false)) {
            entered.set_value();
            released.wait();
            tickEndedAt = ++sequence;
        }
    });
    ASSERT_NE(id, kNoPeriodicTimer);
    entered.get_future().wait();

    std::thread firstKill([&] { killPeriodicTimer(id); });
    // The first kill has asked the timer to stop once the id stops counting
    // as running; the tick is still held.
    while (isPeriodicTimerRunning(id)) {
        std::this_thread::yield();
    }
    std::atomic<int> secondKillReturnedAt{0};
    std::thread secondKill([&] {
        killPeriodicTimer(id);
        secondKillReturnedAt = ++sequence;
    });
    // Give a wrong early return every chance to happen before the release.
    for (int i = 0; i < 1000 && secondKillReturnedAt == 0; ++i) {
        std::this_thread::yield();
    }
    release.set_value();
    firstKill.join();
    secondKill.join();
    EXPECT_EQ(tickEndedAt, 1);
    EXPECT_EQ(secondKillReturnedAt, 2);
}

TEST(PeriodicTimer, AKillFromItsOwnTickStopsTheTimerAfterThatTick) {
    std::atomic<console::PeriodicTimerId> id{kNoPeriodicTimer};
    std::atomic<int> ticks{0};
    std::promise<void> killedItself;
    const auto started = startPeriodicTimer(1ms, [&] {
        if (++ticks == 1) {
            while (id == kNoPeriodicTimer) {
                std::this_thread::yield();
            }
            killPeriodicTimer(id);
            killedItself.set_value();
        }
    });
    ASSERT_NE(started, kNoPeriodicTimer);
    id = started;
    killedItself.get_future().wait();
    EXPECT_FALSE(isPeriodicTimerRunning(started));
    // Waits for the timer's thread to have left its last tick.
    killPeriodicTimer(started);
    EXPECT_EQ(ticks, 1);
}

TEST(PeriodicTimer, ATickThatOverrunsSkipsTheDeadlinesItMissedInsteadOfBursting) {
    constexpr auto kPeriod = 5ms;
    constexpr int kPeriodsHeld = 10;
    std::promise<void> entered;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> ticks{0};
    std::promise<std::uint64_t> skippedAtSecondTick;
    std::atomic<console::PeriodicTimerId> id{kNoPeriodicTimer};
    const auto started = startPeriodicTimer(kPeriod, [&] {
        const int tick = ++ticks;
        if (tick == 1) {
            entered.set_value();
            released.wait();
        } else if (tick == 2) {
            skippedAtSecondTick.set_value(console::skippedDeadlines(id));
        }
    });
    ASSERT_NE(started, kNoPeriodicTimer);
    id = started;
    entered.get_future().wait();
    // The first tick overruns: at least this many deadlines pass meanwhile.
    std::this_thread::sleep_for(kPeriod * kPeriodsHeld);
    release.set_value();
    // A burst would run the missed ticks back to back and skip nothing; the
    // timer ran one late tick and skipped the rest.
    EXPECT_GE(skippedAtSecondTick.get_future().get(), static_cast<std::uint64_t>(kPeriodsHeld - 1));
    killPeriodicTimer(started);
}

}  // namespace
