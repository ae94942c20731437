#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "console/periodic_timer.h"

namespace console {

// Starts the console's tick: a periodic timer by default; tests hand in their
// own and fire the tick themselves (returning no timer).
using TickTimerStarter = std::function<std::unique_ptr<PeriodicTimer>(
    std::chrono::milliseconds period, std::function<void()> tick)>;

// The real periodic timer.
std::unique_ptr<PeriodicTimer> startTickTimer(std::chrono::milliseconds period,
                                              std::function<void()> tick);

// What one opening of the console does to the interface, for its whole life:
// selects the console's transmit mode when it is made, owns the tick, and when
// it goes stops the tick and then puts the interface in stand-by, so that no
// frame follows the stand-by.
class ConsoleSession {
public:
    ConsoleSession();
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    void startTick(const TickTimerStarter& starter, std::chrono::milliseconds period,
                   std::function<void()> tick);
    // Returns once no tick runs any more; the stand-by still waits for the
    // session's end.
    void stopTick();

private:
    std::unique_ptr<PeriodicTimer> tick_;
};

}  // namespace console
