// The periodic timer behind the console tick: that it ticks once per deadline
// and a stopped timer never ticks again, that every stop waits for a tick in
// progress, that a tick may stop its own timer, and that destroying a timer
// stops it. The tests step the timer's time themselves; one only checks that
// it runs on the system's clock.
#include "console/periodic_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "tests/console/console_fixture.h"

namespace {

using namespace std::chrono_literals;
using console::PeriodicTimer;

constexpr auto kPeriod = 1ms;
// Deadlines that pass while a test holds a tick.
constexpr int kPeriodsHeld = 10;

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

// A timer whose time the test steps.
std::unique_ptr<PeriodicTimer> steppedTimer(console_testing::SteppedClock& clock,
                                            std::function<void()> tick) {
    return std::make_unique<PeriodicTimer>(kPeriod, std::move(tick),
                                           console::TickScheduling::Ordinary, clock.deadlines());
}

// Lets `count` deadlines pass one at a time, each taken before the next.
bool passOneByOne(console_testing::SteppedClock& clock, int count) {
    for (int i = 0; i < count; ++i) {
        clock.pass();
        if (!clock.waitUntilIdle()) {
            return false;
        }
    }
    return true;
}

TEST(PeriodicTimer, TicksOncePerDeadlineUntilStoppedAndNeverAfter) {
    constexpr int kDeadlines = 3;
    console_testing::SteppedClock clock;
    std::atomic<int> ticks{0};
    const auto timer = steppedTimer(clock, [&] { ++ticks; });
    EXPECT_TRUE(timer->running());
    ASSERT_TRUE(clock.waitUntilIdle());
    EXPECT_EQ(ticks, 0) << "a tick before the first deadline";
    ASSERT_TRUE(passOneByOne(clock, kDeadlines));
    EXPECT_EQ(ticks, kDeadlines);
    EXPECT_EQ(timer->skippedDeadlines(), 0U);

    timer->stop();
    EXPECT_FALSE(timer->running());
    // Joined: deadlines after the stop find no thread to tick.
    clock.pass(kDeadlines);
    timer->stop();
    EXPECT_EQ(ticks, kDeadlines);
}

TEST(PeriodicTimer, TimersRunApartAndStoppingTwiceDoesNothing) {
    console_testing::SteppedClock clockA;
    console_testing::SteppedClock clockB;
    std::atomic<int> ticksA{0};
    std::atomic<int> ticksB{0};
    const auto a = steppedTimer(clockA, [&] { ++ticksA; });
    const auto b = steppedTimer(clockB, [&] { ++ticksB; });
    a->stop();
    a->stop();
    EXPECT_FALSE(a->running());
    EXPECT_TRUE(b->running());
    ASSERT_TRUE(passOneByOne(clockB, 2));
    EXPECT_EQ(ticksB, 2);
    EXPECT_EQ(ticksA, 0);
}

// On the system's clock: the timer starts, ticks and stops. How punctually it
// ticks is measured in bench/console_tick_timing.
TEST(PeriodicTimer, OnTheSystemsClockItTicksAndStops) {
    TickCounter counter;
    PeriodicTimer timer(kPeriod, [&] { counter.tick(); });
    EXPECT_TRUE(timer.running());
    EXPECT_TRUE(counter.waitFor(2));
    timer.stop();
    EXPECT_FALSE(timer.running());
    const int atStop = counter.count();
    timer.stop();
    EXPECT_EQ(counter.count(), atStop);
}

// A tick that holds its first run until released, numbering when that run
// ends among the other events a test counts in `sequence`.
struct HeldFirstTick {
    std::promise<void> entered;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> sequence{0};
    std::atomic<int> tickEndedAt{0};
    std::atomic<int> ticks{0};

    std::function<void()> tick() {
        return [this] {
            if (++ticks == 1) {
                entered.set_value();
                released.wait();
                tickEndedAt = ++sequence;
            }
        };
    }
};

TEST(PeriodicTimer, DestroyingATimerStopsItOnceTheTickInProgressHasEnded) {
    console_testing::SteppedClock clock;
    HeldFirstTick held;
    auto timer = steppedTimer(clock, held.tick());
    clock.pass();
    held.entered.get_future().wait();
    // Deadlines the held tick misses: a timer not stopped would tick for them.
    clock.pass(kPeriodsHeld);
    std::atomic<int> destroyedAt{0};
    std::thread destroyer([&] {
        timer.reset();
        destroyedAt = ++held.sequence;
    });
    // The destruction has asked the timer to stop before the tick goes on.
    EXPECT_TRUE(clock.waitUntilWoken());
    held.release.set_value();
    destroyer.join();
    EXPECT_EQ(held.tickEndedAt, 1);
    EXPECT_EQ(destroyedAt, 2);
    EXPECT_EQ(held.ticks, 1);
}

TEST(PeriodicTimer, EveryStopReturnsOnlyOnceTheTickInProgressHasEnded) {
    console_testing::SteppedClock clock;
    HeldFirstTick held;
    const auto timer = steppedTimer(clock, held.tick());
    ASSERT_TRUE(timer->running());
    clock.pass();
    held.entered.get_future().wait();
    clock.pass(kPeriodsHeld);

    std::thread firstStop([&] { timer->stop(); });
    // The first stop has asked the timer to stop once it no longer counts as
    // running; the tick is still held.
    while (timer->running()) {
        std::this_thread::yield();
    }
    std::atomic<int> secondStopReturnedAt{0};
    std::thread secondStop([&] {
        timer->stop();
        secondStopReturnedAt = ++held.sequence;
    });
    // Give a wrong early return every chance to happen before the release.
    for (int i = 0; i < 1000 && secondStopReturnedAt == 0; ++i) {
        std::this_thread::yield();
    }
    held.release.set_value();
    firstStop.join();
    secondStop.join();
    EXPECT_EQ(held.tickEndedAt, 1);
    EXPECT_EQ(secondStopReturnedAt, 2);
    EXPECT_EQ(held.ticks, 1);
}

TEST(PeriodicTimer, AStopFromItsOwnTickStopsTheTimerAfterThatTick) {
    console_testing::SteppedClock clock;
    std::atomic<PeriodicTimer*> self{nullptr};
    std::atomic<int> ticks{0};
    std::promise<void> stoppedItself;
    const auto timer = steppedTimer(clock, [&] {
        if (++ticks == 1) {
            while (self == nullptr) {
                std::this_thread::yield();
            }
            self.load()->stop();
            stoppedItself.set_value();
        }
    });
    self = timer.get();
    // The deadline of the tick that stops the timer, and two it would tick for
    // if it went on.
    clock.pass(1);
    stoppedItself.get_future().wait();
    EXPECT_FALSE(timer->running());
    clock.pass(2);
    // Waits for the timer's thread to have left its last tick.
    timer->stop();
    EXPECT_EQ(ticks, 1);
}

TEST(PeriodicTimer, ATickThatOverrunsSkipsTheDeadlinesItMissedInsteadOfBursting) {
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
