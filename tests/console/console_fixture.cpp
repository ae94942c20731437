/*
 * Gives console tests a session on an opened interface and lets them run ticks, read back the last
 * frame and fill the chase by way of the faders. It also replaces a timer's time source: the test
 * and the timer's thread share one mutex-guarded state, to which the test adds deadlines and from
 * which the thread takes them. A watching timer subclass reports its start and stop into a struct
 * the test owns, so the outcome can still be read after the timer is gone.
 */
#include "tests/console/console_fixture.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "console/console_tick.h"

namespace console_testing {

void ConsoleTest::SetUp() {
    OpenInterfaceTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the session would be built on an interface that failed to open.
    if (HasFatalFailure()) {
        return;
    }
    session_.emplace(interface_, storage_);
    device_->clearRecords();
}

void ConsoleTest::TearDown() {
    // The session was built on the interface and storage, so it ends before the base fixture tears
    // down.
    session_.reset();
    OpenInterfaceTest::TearDown();
}

void ConsoleTest::tick(int count) {
    for (int i = 0; i < count; ++i) {
        console::runConsoleTick(storage_, interface_.handle());
    }
}

console::ChasePage ConsoleTest::lastFrameChaseChannels() const {
    const auto frames = device_->frames();
    console::ChasePage page{};
    if (frames.empty()) {
        // Marks the test failed but carries on, so the caller gets a page of zeros.
        ADD_FAILURE() << "no frame on the line";
        return page;
    }
    std::copy_n(frames.back().dmxSlots.begin(), console::kChaseChannelCount, page.begin());
    return page;
}

std::uint8_t ConsoleTest::lastFrameSlot(std::size_t index) const {
    const auto frames = device_->frames();
    if (frames.empty()) {
        ADD_FAILURE() << "no frame on the line";
        return 0;
    }
    return frames.back().dmxSlots.at(index);
}

void ConsoleTest::resetConsoleStorage() {
    // Only the state is replaced; the mutex guarding it stays in place and is held meanwhile.
    std::lock_guard lock(storage_.mutex);
    storage_.state = {};
}

console::ChasePage pageOf(std::uint8_t value) {
    console::ChasePage page;
    page.fill(value);
    return page;
}

void setChaseChannels(console::DmxConsole& console, const console::ChasePage& values) {
    for (std::size_t first = 0; first < console::kChaseChannelCount;
         first += console::kFaderCount) {
        // The last bank is pulled back to end on the last channel. With 142 channels and 32 faders
        // the offsets are 0, 32, 64, 96 and 110 rather than 128; channels 110 to 127 are simply
        // set twice to the same values.
        const std::size_t offset =
            std::min(first, console::kChaseChannelCount - console::kFaderCount);
        console.pageBank(static_cast<int>(offset));
        for (std::size_t k = 0; k < console::kFaderCount; ++k) {
            console.setFader(k, values[offset + k]);
        }
    }
    console.pageBank(0);
}

struct SteppedClock::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t pending = 0;
    // Consumed by the next wait, whereas `wakes` only grows, so a test can still see a wake the
    // thread has already taken.
    bool woken = false;
    bool waiting = false;
    std::uint64_t wakes = 0;
};

namespace {

constexpr auto kClockPatience = std::chrono::seconds(10);

class SteppedDeadlines : public console::DeadlineClock {
public:
    explicit SteppedDeadlines(std::shared_ptr<SteppedClock::State> state)
        : state_(std::move(state)) {}

    bool arm(std::chrono::milliseconds) override { return true; }

    std::optional<std::uint64_t> waitForDeadlines() override {
        std::unique_lock lock(state_->mutex);
        state_->waiting = true;
        state_->changed.notify_all();
        // Both conditions are kept in the state, so a deadline or wake that arrives during a tick
        // is not lost. `waiting` is false while the tick runs, which is how waitUntilIdle knows it
        // has ended.
        state_->changed.wait(lock, [this] { return state_->pending > 0 || state_->woken; });
        state_->waiting = false;
        state_->woken = false;
        // Takes all pending deadlines at once: ten passed during a held tick come back as 10, and
        // a wake alone gives 0.
        return std::exchange(state_->pending, 0);
    }

    void wake() override {
        const std::lock_guard lock(state_->mutex);
        state_->woken = true;
        ++state_->wakes;
        state_->changed.notify_all();
    }

private:
    std::shared_ptr<SteppedClock::State> state_;
};

}  // namespace

SteppedClock::SteppedClock() : state_(std::make_shared<State>()) {}

void SteppedClock::pass(std::uint64_t count) {
    const std::lock_guard lock(state_->mutex);
    state_->pending += count;
    state_->waiting = false;
    state_->changed.notify_all();
}

bool SteppedClock::waitUntilIdle() {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, kClockPatience,
                                    [this] { return state_->waiting && state_->pending == 0; });
}

bool SteppedClock::waitUntilWoken() {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, kClockPatience, [this] { return state_->wakes > 0; });
}

std::unique_ptr<console::DeadlineClock> SteppedClock::deadlines() {
    // Shares ownership of the state, so it stays valid for the timer even if the SteppedClock goes
    // first.
    return std::make_unique<SteppedDeadlines>(state_);
}

namespace {

std::unique_ptr<console::DeadlineClock> deadlinesFor(const TickTimerWatch& watch) {
    return watch.clock != nullptr ? watch.clock->deadlines() : console::monotonicDeadlines();
}

class WatchedTimer : public console::PeriodicTimer {
public:
    WatchedTimer(TickTimerWatch& watch, std::chrono::milliseconds period,
                 std::function<void()> tick)
        : PeriodicTimer(period, std::move(tick), console::TickScheduling::RealTimeIfAllowed,
                        deadlinesFor(watch)),
          watch_(watch) {
        watch_.started = running();
        watch_.running = running();
        watch_.timer = this;
    }
    ~WatchedTimer() override {
        // Set before stop(), which may block on a tick in progress; `running` is cleared only once
        // stop() has returned.
        watch_.stopping = true;
        watch_.timer = nullptr;
        stop();
        watch_.running = false;
    }
    WatchedTimer(const WatchedTimer&) = delete;
    WatchedTimer& operator=(const WatchedTimer&) = delete;

private:
    TickTimerWatch& watch_;
};

}  // namespace

console::TickTimerStarter watchedTickTimer(TickTimerWatch& watch,
                                           std::optional<std::chrono::milliseconds> period) {
    // Holds `watch` by reference, so it must outlive the starter and each timer made by it.
    return [&watch, period](std::chrono::milliseconds consolePeriod,
                            std::function<void()> tick) -> std::unique_ptr<console::PeriodicTimer> {
        return std::make_unique<WatchedTimer>(watch, period.value_or(consolePeriod),
                                              std::move(tick));
    };
}

void recordSteps(console::DmxConsole& console, const std::vector<console::ChasePage>& steps) {
    for (const console::ChasePage& step : steps) {
        setChaseChannels(console, step);
        console.recordStep();
    }
}

}  // namespace console_testing
