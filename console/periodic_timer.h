#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace console {

enum class TickScheduling {
    // SCHED_FIFO at the lowest real-time priority where the system allows it
    // (an rtprio limit, or CAP_SYS_NICE), ordinary scheduling otherwise: a busy
    // machine then delays the ticks no more than an idle one.
    RealTimeIfAllowed,
    Ordinary,
};

class TimerThread;

// Where a periodic timer's thread waits for its deadlines: the system's
// monotonic clock in the program; a test hands in one whose time it steps
// itself.
class DeadlineClock {
public:
    virtual ~DeadlineClock() = default;

    // On the timer's thread, before its first wait: deadlines every `period`.
    // False when the clock cannot keep them.
    virtual bool arm(std::chrono::milliseconds period) = 0;
    // Waits for the next deadline. Returns how many deadlines have passed
    // since the last return, 0 when woken by wake(), nothing when the clock
    // is broken.
    virtual std::optional<std::uint64_t> waitForDeadlines() = 0;
    // From any thread: a wait in progress, or the next one, returns at once.
    virtual void wake() = 0;
};

// Deadlines on CLOCK_MONOTONIC counted from this call.
std::unique_ptr<DeadlineClock> monotonicDeadlines();

// What a system that gives no deadlines leaves: a clock whose timer never
// ticks.
std::unique_ptr<DeadlineClock> brokenDeadlines();

// A periodic timer on a thread of its own: calls `tick` every `period` on
// absolute deadlines counted from its construction (from the clock's
// making), so the ticks do not drift.
// A tick that comes too late does not cause a burst: the deadlines it missed
// are skipped. Destroying the timer stops it and joins its thread, so nothing
// the tick uses may go before the timer does.
class PeriodicTimer {
public:
    PeriodicTimer(std::chrono::milliseconds period, std::function<void()> tick,
                  TickScheduling scheduling = TickScheduling::RealTimeIfAllowed,
                  std::unique_ptr<DeadlineClock> clock = monotonicDeadlines());
    virtual ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Stops the timer. Called from elsewhere, it returns once no tick runs any
    // more, however many callers stop it at once. Called from the timer's own
    // tick, it returns at once and the timer stops when that tick has returned.
    void stop();

    // Started (its thread could be made) and not yet stopped.
    bool running() const;

    // Deadlines the timer has skipped because a tick ran past them.
    std::uint64_t skippedDeadlines() const;

private:
    std::shared_ptr<TimerThread> timer_;
    std::thread thread_;
};

// Asks for SCHED_FIFO at the lowest real-time priority for the calling thread.
// Returns whether the system granted it; a refusal changes nothing.
bool requestRealTimeScheduling();

// Whether the calling thread runs under a real-time policy (SCHED_FIFO, or
// SCHED_RR as RealtimeKit grants it).
bool runsRealTime();

}  // namespace console
