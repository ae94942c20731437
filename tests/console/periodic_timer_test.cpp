// The periodic timer behind the console tick: that a stopped timer never ticks
// again, that every stop waits for a tick in progress, that a tick may stop
// its own timer, and that destroying a timer stops it.
#include "console/periodic_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "tests/console/console_fixture.h"

namespace {

using namespace std::chrono_literals;
using console::PeriodicTimer;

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

TEST(PeriodicTimer, TicksUntilStoppedAndNeverAfter) {
    TickCounter counter;
    PeriodicTimer timer(1ms, [&] { counter.tick(); });
    EXPECT_TRUE(timer.running());
    EXPECT_TRUE(counter.waitFor(3));

    timer.stop();
    const int atStop = counter.count();
    EXPECT_FALSE(timer.running());
    // Joined: a tick still running at the stop has finished, and no new one starts.
    PeriodicTimer later(1ms, [] {});
    later.stop();
    EXPECT_EQ(counter.count(), atStop);
}

TEST(PeriodicTimer, TimersRunApartAndStoppingTwiceDoesNothing) {
    PeriodicTimer a(50ms, [] {});
    PeriodicTimer b(50ms, [] {});
    a.stop();
    a.stop();
    EXPECT_FALSE(a.running());
    EXPECT_TRUE(b.running());
}

TEST(PeriodicTimer, DestroyingATimerStopsItOnceTheTickInProgressHasEnded) {
    std::promise<void> entered;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> sequence{0};
    std::atomic<int> tickEndedAt{0};
    std::atomic<int> ticks{0};
    auto timer = std::make_unique<PeriodicTimer>(1ms, [&] {
        if (++ticks == 1) {
            entered.set_value();
            released.wait();
            tickEndedAt = ++sequence;
        }
    });
    entered.get_future().wait();
    std::atomic<int> destroyedAt{0};
    std::thread destroyer([&] {
        timer.reset();
        destroyedAt = ++sequence;
    });
    for (int i = 0; i < 1000 && destroyedAt == 0; ++i) {
        std::this_thread::yield();
    }
    release.set_value();
    destroyer.join();
    EXPECT_EQ(tickEndedAt, 1);
    EXPECT_EQ(destroyedAt, 2);
    EXPECT_EQ(ticks, 1);
}

TEST(PeriodicTimer, EveryStopReturnsOnlyOnceTheTickInProgressHasEnded) {
    std::promise<void> entered;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> sequence{0};
    std::atomic<int> tickEndedAt{0};
    std::atomic<bool> first{true};
    PeriodicTimer timer(1ms, [&] {
        if (first.exchange(false)) {
            entered.set_value();
            released.wait();
            tickEndedAt = ++sequence;
        }
    });
    ASSERT_TRUE(timer.running());
    entered.get_future().wait();

    std::thread firstStop([&] { timer.stop(); });
    // The first stop has asked the timer to stop once it no longer counts as
    // running; the tick is still held.
    while (timer.running()) {
        std::this_thread::yield();
    }
    std::atomic<int> secondStopReturnedAt{0};
    std::thread secondStop([&] {
        timer.stop();
        secondStopReturnedAt = ++sequence;
    });
    // Give a wrong early return every chance to happen before the release.
    for (int i = 0; i < 1000 && secondStopReturnedAt == 0; ++i) {
        std::this_thread::yield();
    }
    release.set_value();
    firstStop.join();
    secondStop.join();
    EXPECT_EQ(tickEndedAt, 1);
    EXPECT_EQ(secondStopReturnedAt, 2);
}

TEST(PeriodicTimer, AStopFromItsOwnTickStopsTheTimerAfterThatTick) {
    std::atomic<PeriodicTimer*> self{nullptr};
    std::atomic<int> ticks{0};
    std::promise<void> stoppedItself;
    PeriodicTimer timer(1ms, [&] {
        if (++ticks == 1) {
            while (self == nullptr) {
                std::this_thread::yield();
            }
            self.load()->stop();
            stoppedItself.set_value();
        }
    });
    self = &timer;
    stoppedItself.get_future().wait();
    EXPECT_FALSE(timer.running());
    // Waits for the timer's thread to have left its last tick.
    timer.stop();
    EXPECT_EQ(ticks, 1);
}

TEST(PeriodicTimer, ATickThatOverrunsSkipsTheDeadlinesItMissedInsteadOfBursting) {
    constexpr int kPeriodsHeld = 10;
    console_testing::SteppedClock clock;
    std::promise<void> entered;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> ticks{0};
    PeriodicTimer timer(
        5ms,
        [&] {
            if (++ticks == 1) {
                entered.set_value();
                released.wait();
            }
        },
        console::TickScheduling::Ordinary, clock.deadlines());
    clock.pass();
    entered.get_future().wait();
    // The first tick overruns: this many deadlines pass meanwhile.
    clock.pass(kPeriodsHeld);
    release.set_value();
    ASSERT_TRUE(clock.waitUntilIdle());
    // A burst would run the missed ticks back to back and skip nothing; the
    // timer ran one late tick and skipped the rest.
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(timer.skippedDeadlines(), static_cast<std::uint64_t>(kPeriodsHeld - 1));

    clock.pass();
    ASSERT_TRUE(clock.waitUntilIdle());
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(timer.skippedDeadlines(), static_cast<std::uint64_t>(kPeriodsHeld - 1));
}

}  // namespace
