#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace console {

// A periodic timer on a thread of its own, standing in for a multimedia timer:
// ids are non-zero, 0 means none was started.
using PeriodicTimerId = std::uint32_t;
inline constexpr PeriodicTimerId kNoPeriodicTimer = 0;

enum class TickScheduling {
    // SCHED_FIFO at the lowest real-time priority where the system allows it
    // (an rtprio limit, or CAP_SYS_NICE), ordinary scheduling otherwise: a busy
    // machine then delays the ticks no more than an idle one.
    RealTimeIfAllowed,
    Ordinary,
};

// Calls `tick` every `period` on absolute deadlines counted from this call, so
// the ticks do not drift. A tick that comes too late does not cause a burst:
// the deadlines it missed are skipped. Returns kNoPeriodicTimer when the
// thread could not be started.
PeriodicTimerId startPeriodicTimer(std::chrono::milliseconds period, std::function<void()> tick,
                                   TickScheduling scheduling = TickScheduling::RealTimeIfAllowed);

// Stops the timer. Called from elsewhere, it returns once no tick of the timer
// runs any more, however many callers kill it at once. Called from the timer's
// own tick, it returns at once and the timer stops when that tick has
// returned. Ids that name no running timer are ignored.
void killPeriodicTimer(PeriodicTimerId id);

// Started and not yet killed.
bool isPeriodicTimerRunning(PeriodicTimerId id);

// Deadlines the timer has skipped because a tick ran past them; 0 for an id
// that names no running timer.
std::uint64_t skippedDeadlines(PeriodicTimerId id);

// Asks for SCHED_FIFO at the lowest real-time priority for the calling thread.
// Returns whether the system granted it; a refusal changes nothing.
bool requestRealTimeScheduling();

// Whether the calling thread runs under SCHED_FIFO.
bool runsRealTime();

}  // namespace console
