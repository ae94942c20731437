#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace console {

// A periodic timer on a thread of its own, standing in for a multimedia timer:
// ids are non-zero, 0 means none was started.
using PeriodicTimerId = std::uint32_t;
inline constexpr PeriodicTimerId kNoPeriodicTimer = 0;

// Calls `tick` every `period` on absolute deadlines, so the ticks do not drift.
// A tick that comes too late does not cause a burst: missed deadlines are
// skipped. Returns kNoPeriodicTimer when the thread could not be started.
PeriodicTimerId startPeriodicTimer(std::chrono::milliseconds period, std::function<void()> tick);

// Stops the timer and waits for its thread: once this returns no tick runs any
// more. Ids that name no running timer are ignored. Must not be called from the
// timer's own tick.
void killPeriodicTimer(PeriodicTimerId id);

bool isPeriodicTimerRunning(PeriodicTimerId id);

}  // namespace console
