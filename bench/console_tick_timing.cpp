// How punctually the console tick runs: the real console tick on its periodic
// timer, next to two baselines measured in the same run, a bare timerfd loop
// on absolute deadlines and a plain loop that sleeps 25 ms after each wake.
// Passes alternate, in an order that turns each round, since on a shared
// machine the order and the neighbours move any single pair of passes.
//
// For each pass: the p50, p99 and max lateness of the wakes, the deadlines
// skipped, and the drift (how far the schedule slipped from the first wake to
// the last); then the median over the rounds of the tick's p99 divided by the
// timerfd loop's.
//
// --load keeps every core this process may run on busy (a spinner pinned to
// each: `taskset -c 0-3 console_tick_timing --load` loads four cores, not the
// machine). --realtimekit, as root, starts Debian's rtkit-daemon and polkitd
// on a private system bus with a rule allowing it, and runs the passes as an
// unprivileged user (nobody), to whom the system refuses SCHED_FIFO: the tick
// gets real-time scheduling from RealtimeKit as it does on a desktop, and the
// timerfd and sleep loops ask it the same way.
//
//   console_tick_timing [--passes N] [--seconds S] [--load] [--compare-realtime]
//                       [--realtimekit]
#include <sched.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/pinned_load.h"
#include "bench/realtimekit_run.h"
#include "bench/playing_console.h"
#include "console/console_storage.h"
#include "console/console_tick.h"
#include "console/periodic_timer.h"
#include "console/tick_scheduling.h"
#include "realtime/realtimekit_client.h"

namespace {

using Clock = std::chrono::steady_clock;
using Nanoseconds = std::chrono::nanoseconds;

constexpr auto kPeriod = console::kConsoleTickPeriod;
constexpr int kMinimumPasses = 3;
// At a period of 25 ms this gives about 800 wakes a pass, so roughly eight of them lie above the
// p99.
constexpr double kDefaultSeconds = 20.0;
constexpr double kPercentile50 = 0.50;
constexpr double kPercentile99 = 0.99;
constexpr std::size_t kSpareWakes = 1000;
constexpr std::uint16_t kChaseSpeed = 9;
constexpr std::uint16_t kFadeTime = 10;

// The values also index the per-loop results in runConfiguration, so they must stay consecutive
// from 0 and match the number of entries in kLoops.
enum class Loop { ConsoleTick, TimerFd, RelativeSleep };
constexpr Loop kLoops[] = {Loop::ConsoleTick, Loop::TimerFd, Loop::RelativeSleep};

const char* loopName(Loop loop) {
    switch (loop) {
        case Loop::ConsoleTick:
            return "console tick";
        case Loop::TimerFd:
            return "timerfd loop";
        case Loop::RelativeSleep:
            return "sleep loop";
    }
    return "";
}

struct Settings {
    int passes = kMinimumPasses;
    double seconds = kDefaultSeconds;
    bool load = false;
    bool compareRealTime = false;
    bool realtimeKit = false;     // start the services and run the passes as nobody
    bool askRealtimeKit = false;  // the passes themselves, as nobody, on the private bus
};

// Set once in main: whether a refused loop asks RealtimeKit on the system bus.
bool gAskRealtimeKit = false;

// The calling thread's policy, as the system says.
std::string heldPolicy() {
    switch (sched_getscheduler(0) & ~SCHED_RESET_ON_FORK) {
        case SCHED_FIFO:
            return "SCHED_FIFO";
        case SCHED_RR:
            return "SCHED_RR";
        default:
            return "ordinary";
    }
}

// Wake times of one pass, recorded without allocating.
class WakeLog {
public:
    // All elements are created here, so that record only overwrites one and never grows the vector
    // on the timed thread.
    explicit WakeLog(std::size_t capacity) : wakes_(capacity) {}
    // For a single writing thread: the count is read and stored in separate steps, so two writers
    // could take the same slot. Once the log is full, further wakes are dropped.
    void record(Clock::time_point wake) {
        const std::size_t n = count_.load(std::memory_order_relaxed);
        if (n < wakes_.size()) {
            wakes_[n] = wake;
            // Released after the element is written, so a reader that sees the new count also sees
            // the wake it covers.
            count_.store(n + 1, std::memory_order_release);
        }
    }
    std::vector<Clock::time_point> wakes() const {
        // Pairs with the release in record: the first n elements are complete even if the writer
        // is still running.
        const std::size_t n = count_.load(std::memory_order_acquire);
        return {wakes_.begin(), wakes_.begin() + static_cast<std::ptrdiff_t>(n)};
    }

private:
    std::vector<Clock::time_point> wakes_;
    std::atomic<std::size_t> count_{0};
};

struct PassResult {
    Loop loop;
    std::string policy;
    std::size_t wakes = 0;
    double p50us = 0;
    double p99us = 0;
    double maxUs = 0;
    long skipped = 0;
    double driftMs = 0;
};

// Takes the values by copy because it sorts them. The position is rounded down and nothing is
// interpolated: for 800 values and 0.99 it is 0.99 * 799 = 791.01, so element 791 is returned. An
// empty list gives 0.
double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

double median(std::vector<double> values) {
    // With an even count this is the lower of the two middle values: for four values the index is
    // 1.5, cut to 1.
    return percentile(std::move(values), kPercentile50);
}

double microseconds(Nanoseconds duration) {
    return std::chrono::duration<double, std::micro>(duration).count();
}

// Lateness of each wake against the deadline it served. Loops on absolute
// deadlines serve the latest deadline not after the wake (a wake more than a
// period late counts the deadlines before as skipped); the sleep loop has no
// deadlines of its own, so each wake is measured against the previous one
// plus a period, and its slips add up in the drift.
PassResult analyse(Loop loop, std::string policy, Clock::time_point start,
                   const std::vector<Clock::time_point>& wakes) {
    PassResult result{loop, std::move(policy)};
    result.wakes = wakes.size();
    if (wakes.empty()) {
        return result;
    }
    std::vector<double> lateness;
    lateness.reserve(wakes.size());
    long previousIndex = 0;
    Clock::time_point previousWake = start;
    long firstIndex = 0;
    long lastIndex = 0;
    for (const Clock::time_point wake : wakes) {
        long index = previousIndex + 1;
        Clock::time_point deadline = previousWake + kPeriod;
        if (loop != Loop::RelativeSleep) {
            index = std::max(index, static_cast<long>((wake - start) / kPeriod));
            deadline = start + index * kPeriod;
            result.skipped += index - previousIndex - 1;
        }
        lateness.push_back(microseconds(wake - deadline));
        if (previousIndex == 0) {
            firstIndex = index;
        }
        lastIndex = index;
        previousIndex = index;
        previousWake = wake;
    }
    result.p50us = percentile(lateness, kPercentile50);
    result.p99us = percentile(lateness, kPercentile99);
    result.maxUs = *std::max_element(lateness.begin(), lateness.end());
    const Nanoseconds elapsed = wakes.back() - wakes.front();
    const Nanoseconds scheduled = (lastIndex - firstIndex) * Nanoseconds(kPeriod);
    result.driftMs = microseconds(elapsed - scheduled) / 1000.0;
    return result;
}

// As the tick asks: directly, then from RealtimeKit where the run uses it.
void applyScheduling(bool realTime) {
    if (realTime && !console::requestRealTimeScheduling() && gAskRealtimeKit) {
        realtime::askRealtimeKit(QDBusConnection::systemBus(), ::gettid(),
                                 console::kTickRealTimePriority);
    }
}

std::size_t wakeCapacity(double seconds) {
    // For 20 s at 25 ms this is 800 expected wakes plus 1000 spare, 1800 in all.
    return static_cast<std::size_t>(seconds * 1000.0 / static_cast<double>(kPeriod.count())) +
           kSpareWakes;
}

PassResult runConsoleTick(console_bench::PlayingConsole& chase, double seconds, bool realTime) {
    WakeLog log(wakeCapacity(seconds));
    std::string policy;
    std::atomic<bool> first{true};
    const auto start = Clock::now();
    console::PeriodicTimer timer(
        kPeriod,
        [&] {
            log.record(Clock::now());
            if (first.exchange(false)) {
                policy = heldPolicy();
            }
            console::runConsoleTick(chase.storage(), chase.handle());
        },
        realTime ? console::TickScheduling::RealTimeIfAllowed : console::TickScheduling::Ordinary);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    timer.stop();
    return analyse(Loop::ConsoleTick, policy, start, log.wakes());
}

// Runs `body` on a thread of its own with the scheduling asked for, for
// `seconds`; the body records its wakes and returns once `stop` is set.
using LoopBody =
    std::function<void(Clock::time_point start, WakeLog& log, const std::atomic<bool>& stop)>;

PassResult runOnThread(Loop loop, double seconds, bool realTime, const LoopBody& body) {
    WakeLog log(wakeCapacity(seconds));
    std::atomic<bool> stop{false};
    std::string policy;
    const auto start = Clock::now();
    std::thread thread([&] {
        applyScheduling(realTime);
        policy = heldPolicy();
        body(start, log, stop);
    });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    thread.join();
    return analyse(loop, policy, start, log.wakes());
}

// Splits a duration into whole seconds and the remainder: 1.025 s becomes 1 s and 25,000,000 ns.
timespec timespecOf(Nanoseconds duration) {
    constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
    timespec time{};
    time.tv_sec = static_cast<time_t>(duration.count() / kNanosecondsPerSecond);
    time.tv_nsec = static_cast<long>(duration.count() % kNanosecondsPerSecond);
    return time;
}

void timerFdLoop(Clock::time_point start, WakeLog& log, const std::atomic<bool>& stop) {
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    itimerspec schedule{};
    // An absolute time taken from steady_clock, which on Linux counts on CLOCK_MONOTONIC, the
    // clock this timer was created with. The first expiry is one period after the start, the same
    // instant analyse calls deadline 1.
    schedule.it_value = timespecOf((start + kPeriod).time_since_epoch());
    schedule.it_interval = timespecOf(kPeriod);
    timerfd_settime(fd, TFD_TIMER_ABSTIME, &schedule, nullptr);
    while (!stop) {
        std::uint64_t expirations = 0;
        // Blocks until the next expiry, so a stop is noticed up to one period late. After a long
        // delay a single read collects several expirations but records one wake; analyse works out
        // the skipped deadlines from the time alone.
        if (read(fd, &expirations, sizeof expirations) == sizeof expirations) {
            log.record(Clock::now());
        }
    }
    close(fd);
}

void relativeSleepLoop(Clock::time_point, WakeLog& log, const std::atomic<bool>& stop) {
    while (!stop) {
        // Each sleep begins only after the previous wake has been recorded, so every delay pushes
        // all later wakes back.
        std::this_thread::sleep_for(kPeriod);
        log.record(Clock::now());
    }
}

PassResult runPass(console_bench::PlayingConsole& chase, Loop loop, double seconds, bool realTime) {
    switch (loop) {
        case Loop::ConsoleTick:
            return runConsoleTick(chase, seconds, realTime);
        case Loop::TimerFd:
            return runOnThread(loop, seconds, realTime, timerFdLoop);
        case Loop::RelativeSleep:
            return runOnThread(loop, seconds, realTime, relativeSleepLoop);
    }
    return {};
}

void printPass(int round, const PassResult& r) {
    std::printf("%-13s %5d %6zu %9.1f %9.1f %9.1f %8ld %9.3f  %s\n", loopName(r.loop), round,
                r.wakes, r.p50us, r.p99us, r.maxUs, r.skipped, r.driftMs,
                r.policy.c_str());
}

void runConfiguration(console_bench::PlayingConsole& chase, const Settings& settings,
                      bool realTime) {
    std::printf("\n%s, %s scheduling requested, %d rounds of %.0f s passes, period %lld ms\n",
                settings.load ? "every core busy" : "idle", realTime ? "real-time" : "ordinary",
                settings.passes, settings.seconds, static_cast<long long>(kPeriod.count()));
    std::printf("%-13s %5s %6s %9s %9s %9s %8s %9s  %s\n", "loop", "round", "wakes", "p50 us",
                "p99 us", "max us", "skipped", "drift ms", "scheduling");
    std::vector<std::vector<PassResult>> byLoop(std::size(kLoops));
    std::vector<double> ratios;
    for (int round = 0; round < settings.passes; ++round) {
        PassResult tick;
        PassResult timerFd;
        for (std::size_t i = 0; i < std::size(kLoops); ++i) {
            const Loop loop = kLoops[(i + static_cast<std::size_t>(round)) % std::size(kLoops)];
            const PassResult result = runPass(chase, loop, settings.seconds, realTime);
            printPass(round + 1, result);
            std::fflush(stdout);
            byLoop[static_cast<std::size_t>(loop)].push_back(result);
            if (loop == Loop::ConsoleTick) {
                tick = result;
            } else if (loop == Loop::TimerFd) {
                timerFd = result;
            }
        }
        if (timerFd.p99us > 0) {
            ratios.push_back(tick.p99us / timerFd.p99us);
        }
    }
    std::printf("medians over the rounds:\n");
    for (const Loop loop : kLoops) {
        std::vector<double> p50;
        std::vector<double> p99;
        std::vector<double> maxima;
        std::vector<double> drift;
        long skipped = 0;
        for (const PassResult& r : byLoop[static_cast<std::size_t>(loop)]) {
            p50.push_back(r.p50us);
            p99.push_back(r.p99us);
            maxima.push_back(r.maxUs);
            drift.push_back(r.driftMs);
            skipped += r.skipped;
        }
        std::printf(
            "%-13s p50 %8.1f us  p99 %8.1f us  max %8.1f us  skipped %ld in all  drift %.3f ms\n",
            loopName(loop), median(p50), median(p99), median(maxima), skipped, median(drift));
    }
    const auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("tick p99 / timerfd p99, median over %zu rounds: %.2f, spread %.2f-%.2f (rounds:",
                ratios.size(), median(ratios), ratios.empty() ? 0.0 : *lowest,
                ratios.empty() ? 0.0 : *highest);
    for (double ratio : ratios) {
        std::printf(" %.2f", ratio);
    }
    std::printf(")\n");
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    CLI::App app{"Punctuality of the console tick next to a timerfd loop and a sleep loop"};
    app.add_option("--passes", settings.passes, "rounds, each a pass of every loop")
        ->check(CLI::Range(kMinimumPasses, 1000));
    app.add_option("--seconds", settings.seconds, "length of one pass")->check(CLI::PositiveNumber);
    app.add_flag("--load", settings.load, "keep every core busy meanwhile");
    app.add_flag("--compare-realtime", settings.compareRealTime,
                 "run every round with and without real-time scheduling");
    app.add_flag("--realtimekit", settings.realtimeKit,
                 "as root: run the passes as nobody, with rtkit-daemon granting");
    app.add_flag("--ask-realtimekit", settings.askRealtimeKit,
                 "(set by --realtimekit) ask RealtimeKit on the system bus");
    CLI11_PARSE(app, argc, argv);
    // Qt D-Bus wants an application object.
    QCoreApplication application(argc, argv);
    if (settings.realtimeKit) {
        return bench_support::runAsNobodyWithRealtimeKit(argc, argv);
    }
    if (settings.askRealtimeKit) {
        gAskRealtimeKit = true;
        console::setRealTimeBroker(realtime::realtimeKitBroker());
    }

    console_bench::PlayingConsole console(kChaseSpeed, kFadeTime);
    std::optional<bench_support::PinnedLoad> load;
    if (settings.load) {
        load.emplace();
        std::printf("load: %zu spinners, one pinned to each core this process may use\n",
                    load->spinners());
    }
    if (settings.compareRealTime) {
        runConfiguration(console, settings, true);
        runConfiguration(console, settings, false);
    } else {
        // As the program runs: real-time scheduling where the system allows it.
        runConfiguration(console, settings, true);
    }
    return 0;
}
